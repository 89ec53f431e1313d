/*
 * Turns a station name into the config messages from which Home Assistant builds one device with
 * its entities. A constant table drives the work: HomeAssistantDiscovery walks it and makes a
 * topic and a JSON payload per row. The node id is computed once per call and goes into the
 * topics, the unique ids and the device block, so these agree. Nothing is sent here; the caller
 * gets the messages in table order.
 */
#include "mqtt/HomeAssistantDiscovery.h"

#include <sodium.h>

#include "core/JsonObject.h"
#include "core/ProgramVersion.h"
#include "mqtt/MqttNames.h"

namespace quorvant::mqtt {

namespace {

// Eight bytes print as the 16 hex digits of the node id. Another size would change the config
// topics and unique ids of existing stations.
constexpr std::size_t kNodeHashBytes = 8;

struct Entity {
    const char* component;  // "sensor" or "binary_sensor"
    const char* objectId;
    const char* name;
    const char* leaf;  // the station's topic that carries the value
    const char* valueTemplate;
};

// The overload template must yield exactly the payload_on and payload_off texts that ConfigJson
// declares.
const Entity kEntities[] = {
    {"sensor", "level", "Level", "live", "{{ value_json.level }}"},
    {"sensor", "leq", "Leq", "record", "{{ value_json.session_leq }}"},
    {"sensor", "lafmax", "LAFmax", "record", "{{ value_json.max }}"},
    {"sensor", "lcpeak", "LCpeak", "record", "{{ value_json.peak }}"},
    {"binary_sensor", "overload", "Overload", "record",
     "{{ 'ON' if value_json.overload else 'OFF' }}"},
};

std::string DeviceJson(const std::string& nodeId, const std::string& station)
{
    return JsonObject()
        .AddRaw("identifiers", "[" + JsonObject::Quoted(nodeId) + "]")
        .Add("name", station)
        .Add("manufacturer", std::string_view("Velmark"))
        .Add("model", std::string_view("Quorvant station"))
        .Add("sw_version", ProgramVersion())
        .Text();
}

std::string ConfigJson(const Entity& entity, const std::string& topicPrefix,
                       const std::string& station, const std::string& nodeId)
{
    // Joined from node id and object id, for example "quorvant_<16 hex digits>_leq", so two
    // stations with a Leq entity stay apart.
    const std::string uniqueId = nodeId + "_" + entity.objectId;
    JsonObject json;
    json.Add("name", std::string_view(entity.name))
        .Add("unique_id", uniqueId)
        .Add("object_id", uniqueId)
        .Add("state_topic", Topic(topicPrefix, station, entity.leaf))
        .Add("value_template", std::string_view(entity.valueTemplate))
        .Add("availability_topic", Topic(topicPrefix, station, "availability"))
        .Add("payload_available", std::string_view("online"))
        .Add("payload_not_available", std::string_view("offline"));
    // The string_view makes this compare the characters; two const char* would compare addresses.
    if (std::string_view(entity.component) == "sensor") {
        json.Add("device_class", std::string_view("sound_pressure"))
            .Add("unit_of_measurement", std::string_view("dB"))
            .Add("state_class", std::string_view("measurement"));
    } else {
        json.Add("device_class", std::string_view("problem"))
            .Add("payload_on", std::string_view("ON"))
            .Add("payload_off", std::string_view("OFF"));
    }
    // The block is JSON already, so it goes in raw; Add would quote it as a string. Its identifier
    // is the same in each config of a station, which is how Home Assistant groups the entities
    // into one device.
    json.AddRaw("device", DeviceJson(nodeId, station));
    return json.Text();
}

}  // namespace

std::string HomeAssistantNodeId(const std::string& station)
{
    unsigned char hash[kNodeHashBytes];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(station.data()),
                       station.size(), nullptr, 0);
    static const char kHex[] = "0123456789abcdef";
    std::string id = "quorvant_";
    // High half first: the byte 0xa7 becomes "a7".
    for (unsigned char byte : hash) {
        id += kHex[byte >> 4];
        id += kHex[byte & 0x0f];
    }
    return id;
}

std::vector<DiscoveryMessage> HomeAssistantDiscovery(const std::string& discoveryPrefix,
                                                     const std::string& topicPrefix,
                                                     const std::string& station)
{
    const std::string nodeId = HomeAssistantNodeId(station);
    std::vector<DiscoveryMessage> messages;
    for (const Entity& entity : kEntities) {
        messages.push_back({discoveryPrefix + "/" + entity.component + "/" + nodeId + "/" +
                                entity.objectId + "/config",
                            ConfigJson(entity, topicPrefix, station, nodeId)});
    }
    return messages;
}

}  // namespace quorvant::mqtt
