#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/MqttOptions.h"
#include "cli/ServeOptions.h"

namespace quorvant {

inline constexpr const char* kFleetUsage =
    "fleet --broker mqtt://HOST[:PORT]|mqtts://HOST[:PORT] --archive DIR [--prefix PREFIX] "
    "[--mqtt-user NAME [--mqtt-password-file PATH]] [--mqtt-ca-file PATH] "
    "[--mqtt-cert PATH --mqtt-key PATH] [--serve ADDR:PORT --serve-token-file PATH "
    "[--serve-cert PATH --serve-key PATH]] [--stale-after SECONDS]";

// quorvant-cli fleet: the broker (with the login and TLS options of a station's --mqtt, the
// password from QUORVANT_MQTT_PASSWORD or a file only its owner may read), the archive, and the
// dashboard on the terms of the remote view. The dashboard is a long-lived service's: its token
// comes from a file, never made up and printed where logs keep it.
struct FleetOptions {
    MqttOptions mqtt;  // the broker's address from --broker; no station
    std::string archive;
    ServeOptions serve;
    std::uint32_t staleAfterSeconds = 120;  // a station silent this long is shown grey
};

// False with a one-line reason in `error`; the password is taken.
bool ParseFleetOptions(const std::vector<std::string>& arguments, FleetOptions& options,
                       std::string& error);

}  // namespace quorvant
