#pragma once

#include <string>
#include <vector>

namespace quorvant::mqtt {

// Home Assistant finds MQTT devices by retained config messages under its discovery prefix
// ("homeassistant"): one per entity, at "<discovery>/<component>/<node id>/<object id>/config".
// A station is one device with sensors for the level (from `live`), Leq, LAFmax and LCpeak
// (from `record`), a binary sensor for overload, all tied to the station's `availability`.
inline constexpr const char* kHomeAssistantPrefix = "homeassistant";
// Home Assistant announces itself here ("online") after a restart; the configs are then sent
// again.
inline constexpr const char* kHomeAssistantStatusTopic = "homeassistant/status";

struct DiscoveryMessage {
    std::string topic;
    std::string payload;  // JSON, published retained
};

// The node id of a station in topics and unique ids: Home Assistant allows only [a-zA-Z0-9_-]
// there, so it is made from a hash of the station name ("Scen Å" and "舞台" must both work and
// must not collide): "quorvant_" and 16 hex digits.
std::string HomeAssistantNodeId(const std::string& station);

std::vector<DiscoveryMessage> HomeAssistantDiscovery(const std::string& discoveryPrefix,
                                                     const std::string& topicPrefix,
                                                     const std::string& station);

}  // namespace quorvant::mqtt
