#pragma once

#include <QString>

namespace quorvant {

// The desktop program's publishing to an MQTT broker as the user sets it: off until the user
// turns it on. The password is a secret and lives in the keyring (kMqttPasswordName), never here.
struct MqttSettings {
    static constexpr int kPlainPort = 1883;
    static constexpr int kTlsPort = 8883;

    bool enabled = false;
    QString host;
    int port = kPlainPort;
    bool tls = false;
    QString caFile;  // TLS: trusted instead of the system's certificates; empty: the system's
    QString user;    // empty: no login
    QString prefix = QStringLiteral("quorvant/v1");
    QString station;
    bool discovery = true;  // Home Assistant discovery
};

inline const QString kMqttPasswordName = QStringLiteral("MqttPassword");

// A missing or malformed value leaves its default.
MqttSettings LoadMqttSettings();
bool SaveMqttSettings(const MqttSettings& settings);

}  // namespace quorvant
