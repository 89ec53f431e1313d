/*
 * Checks the discovery messages a station offers to Home Assistant, first as plain data and then
 * through a real broker. ExpectValidConfig holds the rules for a single config, and the first test
 * applies it to several station names. The second test ties the templates to the message keys. The
 * last one runs a CStationPublisher and counts the configs that subscribers receive, before and
 * after Home Assistant announces itself.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "LeqFixtureBuilder.h"
#include "MessageCollector.h"
#include "MosquittoBroker.h"
#include "limits/JsonReader.h"
#include "mqtt/CStationPublisher.h"
#include "mqtt/HomeAssistantDiscovery.h"
#include "mqtt/MqttNames.h"

namespace quorvant::mqtt {
namespace {

// What Home Assistant's MQTT discovery requires of a config, as its documentation states it:
// - topic "<discovery prefix>/<component>/[<node_id>/]<object_id>/config", node and object ids
//   of [a-zA-Z0-9_-] only;
// - a JSON object with "state_topic" (required by the sensor and binary_sensor platforms);
// - "unique_id", and a "device" with "identifiers" (a list), so entities group under one device;
// - sensors with device_class "sound_pressure" must have unit "dB" (or "dBA") and a numeric
//   state, so state_class "measurement" is allowed;
// - availability by "availability_topic" with its payloads.
void ExpectValidConfig(const DiscoveryMessage& message, const std::string& station)
{
    // regex_match has to cover the whole topic, so an extra level or a character outside the id
    // set fails. The first group holds the component, which selects the checks further down.
    static const std::regex kTopic(
        "homeassistant/(sensor|binary_sensor)/[a-zA-Z0-9_-]+/[a-zA-Z0-9_-]+/config");
    std::smatch match;
    // An ASSERT in a helper leaves only the helper; the calling test carries on after it.
    ASSERT_TRUE(std::regex_match(message.topic, match, kTopic)) << message.topic;
    JsonValue config;
    std::string error;
    ASSERT_TRUE(ParseJson(message.payload, config, error)) << error;
    ASSERT_EQ(config.kind, JsonValue::Kind::Object);
    // Gives an empty string for a missing key or a value that is not a string, so such a config
    // fails an ordinary comparison instead of dereferencing null.
    const auto text = [&](const char* key) {
        const JsonValue* value = config.Member(key);
        return value != nullptr && value->kind == JsonValue::Kind::String ? value->text
                                                                          : std::string();
    };
    EXPECT_FALSE(text("name").empty());
    EXPECT_FALSE(text("unique_id").empty());
    EXPECT_FALSE(text("value_template").empty());
    EXPECT_EQ(text("availability_topic"), Topic("quorvant/v1", station, "availability"));
    EXPECT_EQ(text("payload_available"), "online");
    EXPECT_EQ(text("payload_not_available"), "offline");
    const std::string state = text("state_topic");
    EXPECT_TRUE(state == Topic("quorvant/v1", station, "record") ||
                state == Topic("quorvant/v1", station, "live"))
        << state;
    // A sensor needs a unit and a state class, whereas a binary sensor needs the two payloads that
    // stand for its states.
    if (match[1] == "sensor") {
        EXPECT_EQ(text("device_class"), "sound_pressure");
        EXPECT_EQ(text("unit_of_measurement"), "dB");
        EXPECT_EQ(text("state_class"), "measurement");
    } else {
        EXPECT_EQ(text("payload_on"), "ON");
        EXPECT_EQ(text("payload_off"), "OFF");
    }
    const JsonValue* device = config.Member("device");
    ASSERT_NE(device, nullptr);
    const JsonValue* identifiers = device->Member("identifiers");
    ASSERT_NE(identifiers, nullptr);
    ASSERT_EQ(identifiers->kind, JsonValue::Kind::Array);
    // Exactly one entry is required before items[0] is read.
    ASSERT_EQ(identifiers->items.size(), 1u);
    EXPECT_EQ(identifiers->items[0].text, HomeAssistantNodeId(station));
    ASSERT_NE(device->Member("name"), nullptr);
    EXPECT_EQ(device->Member("name")->text, station);
}

TEST(HomeAssistantDiscoveryTest, ConfigsHaveTheShapeHomeAssistantRequires)
{
    // The names cover plain ASCII, a space and letters outside ASCII, which may not appear as they
    // stand in the ids of a topic.
    for (const std::string station : {"Stage-1", "Scen Å", "舞台", "Bühne 2"}) {
        const auto messages = HomeAssistantDiscovery("homeassistant", "quorvant/v1", station);
        ASSERT_EQ(messages.size(), 5u);
        std::set<std::string> uniqueIds;
        std::set<std::string> names;
        for (const DiscoveryMessage& message : messages) {
            ExpectValidConfig(message, station);
            JsonValue config;
            std::string error;
            ParseJson(message.payload, config, error);
            uniqueIds.insert(config.Member("unique_id")->text);
            names.insert(config.Member("name")->text);
        }
        // A set drops duplicates, so two configs sharing an id would leave four entries here.
        EXPECT_EQ(uniqueIds.size(), 5u);
        // Comparing sets leaves the order of the messages free.
        EXPECT_EQ(names, (std::set<std::string>{"Level", "Leq", "LAFmax", "LCpeak", "Overload"}));
    }
    // Two stations whose names differ only outside ASCII are two devices.
    EXPECT_NE(HomeAssistantNodeId("Scen Å"), HomeAssistantNodeId("Scen Ä"));
    // The id has to be repeatable, or a station would turn up as a new device when its configs are
    // sent again.
    EXPECT_EQ(HomeAssistantNodeId("Scen Å"), HomeAssistantNodeId("Scen Å"));
}

// The templates read keys the station's messages really carry.
TEST(HomeAssistantDiscoveryTest, TemplatesNameKeysOfTheRecordAndLiveMessages)
{
    const std::set<std::string> recordKeys = {"session_leq", "max", "peak", "overload"};
    // Captures the key behind "value_json.", so "value_json.session_leq" yields "session_leq".
    // Only the first such key in a template is checked.
    const std::regex key("value_json\\.([a-z_]+)");
    for (const DiscoveryMessage& message :
         HomeAssistantDiscovery("homeassistant", "quorvant/v1", "S")) {
        JsonValue config;
        std::string error;
        ASSERT_TRUE(ParseJson(message.payload, config, error));
        // Kept in a named string because the match holds iterators into it.
        const std::string templ = config.Member("value_template")->text;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(templ, match, key)) << templ;
        if (config.Member("state_topic")->text.ends_with("/live")) {
            EXPECT_EQ(match[1], "level");  // ReadingJson's member
        } else {
            EXPECT_TRUE(recordKeys.count(match[1])) << templ;
        }
    }
}

TEST(HomeAssistantDiscoveryTest, ConfigsAreRetainedAndSentAgainWhenHomeAssistantComesOnline)
{
    test::MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    MqttConnection connection;
    connection.url = broker.Url();
    test::MessageCollector homeAssistant;
    // Subscribed before the publisher starts, so the first configs arrive as live messages. The
    // filter wants three levels between "homeassistant" and "config", so the status message sent
    // below is not counted.
    ASSERT_TRUE(homeAssistant.Start(connection, "homeassistant/+/+/+/config"));

    // mkdtemp writes the final name into this array, which therefore cannot be a string literal.
    char pattern[] = "/tmp/quorvant-discovery-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    StationPublisherOptions options;
    options.station = "Scen Å";
    options.stateFile = folder + "/state";
    CStationPublisher publisher(options);
    std::string why;
    ASSERT_TRUE(publisher.Start(connection, &why)) << why;
    ASSERT_EQ(homeAssistant.Await(5, 10).size(), 5u);
    // Retained: a Home Assistant that subscribes later still finds them.
    test::MessageCollector later;
    ASSERT_TRUE(later.Start(connection, "homeassistant/+/+/+/config"));
    const auto kept = later.Await(5, 10);
    ASSERT_EQ(kept.size(), 5u);
    for (const auto& message : kept) {
        // The broker sets this flag on messages it had stored before the subscription, so it shows
        // that they came from its store and not from a fresh publish.
        EXPECT_TRUE(message.retained) << message.topic;
    }
    int id = 0;
    ASSERT_TRUE(
        homeAssistant.Client().Publish("homeassistant/status", "online", 1, false, &id, &why));
    // The collector never forgets messages: the five from the start plus five sent again make ten.
    EXPECT_EQ(homeAssistant.Await(10, 10).size(), 10u);
    // Finished before the folder is removed, because the publisher's state file lies in it.
    publisher.Finish(std::chrono::seconds(2));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorvant::mqtt
