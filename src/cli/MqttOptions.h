#pragma once

#include <string>

#include "mqtt/CMqttClient.h"

namespace quorvant {

inline constexpr const char* kMqttUsage =
    "[--mqtt mqtt://HOST[:PORT]|mqtts://HOST[:PORT] --station NAME [--mqtt-user NAME "
    "[--mqtt-password-file PATH]] [--mqtt-ca-file PATH] [--mqtt-cert PATH --mqtt-key PATH] "
    "[--mqtt-prefix PREFIX] [--mqtt-discovery on|off]]";
inline constexpr const char* kMqttPasswordVariable = "QUORVANT_MQTT_PASSWORD";

// The MQTT publishing of a headless run: every record, the live reading, status and
// availability under "<prefix>/<station>/", and Home Assistant discovery. The password comes
// from QUORVANT_MQTT_PASSWORD or from a file only its owner may read, never from the command
// line, where other users could read it.
struct MqttOptions {
    std::string url;  // empty: no publishing
    std::string station;
    std::string user;
    std::string password;  // taken by CompleteMqttOptions
    std::string passwordFile;
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    std::string prefix = "quorvant/v1";
    bool discovery = true;
    std::string stateFile;  // "quorvant-mqtt-<station>.state" beside the log

    bool Wanted() const { return !url.empty(); }
};

bool IsMqttOption(const std::string& name);
// Takes one option's value; false with the reason. "--broker" and "--prefix" are the broker
// and the prefix of a command for which they are no add-on ("fleet").
bool ApplyMqttValue(const std::string& name, const std::string& value, MqttOptions& options,
                    std::string& error);
// Checks that the options go together (address, station name, prefix), takes the password and
// places the replay state beside `logPath`.
bool CompleteMqttOptions(MqttOptions& options, const std::string& logPath, std::string& error);
// The checks of the login and TLS options against the broker's address, and the password
// taken; for any command that talks to a broker.
bool CompleteMqttLogin(MqttOptions& options, std::string& error);
// How to reach the broker as the options say.
mqtt::MqttConnection MqttConnectionOf(const MqttOptions& options);

}  // namespace quorvant
