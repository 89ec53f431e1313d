#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/MqttOptions.h"

namespace quorvant {

inline constexpr const char* kFleetUsage =
    "fleet --broker mqtt://HOST[:PORT]|mqtts://HOST[:PORT] --archive DIR [--prefix PREFIX] "
    "[--mqtt-user NAME [--mqtt-password-file PATH]] [--mqtt-ca-file PATH] "
    "[--mqtt-cert PATH --mqtt-key PATH]";

// quorvant-cli fleet: the broker (with the login and TLS options of a station's --mqtt, the
// password from QUORVANT_MQTT_PASSWORD or a file only its owner may read) and the archive.
struct FleetOptions {
    MqttOptions mqtt;  // the broker's address from --broker; no station
    std::string archive;
};

// False with a one-line reason in `error`; the password is taken.
bool ParseFleetOptions(const std::vector<std::string>& arguments, FleetOptions& options,
                       std::string& error);

}  // namespace quorvant
