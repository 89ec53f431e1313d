/*
 * Loads and saves the MQTT settings, each as a value of its own under one registry key. Loading
 * starts from the defaults of the struct and replaces them value by value, so one bad value does
 * not spoil the others. Saving stops at the first failure.
 */
#include "settings/MqttSettings.h"

#include "core/qt/GRegistry.h"

namespace quorvant {

namespace {

const QString kMqttKey = QStringLiteral("Settings\\MQTT");
constexpr int kMaxPathLength = 4096;
constexpr int kMaxNameLength = 1024;

}  // namespace

MqttSettings LoadMqttSettings()
{
    MqttSettings settings;
    GRegistry registry;
    if (!registry.Open(RegistryRoot::CurrentUser, kMqttKey, false)) {
        return settings;
    }
    registry.ReadBool(QStringLiteral("Enabled"), settings.enabled);
    registry.ReadText(QStringLiteral("Host"), settings.host, kMaxNameLength);
    // Read into a copy, so that an out-of-range number never reaches the settings: a stored 70000
    // leaves 1883 in place.
    int port = settings.port;
    if (registry.ReadInt(QStringLiteral("Port"), port) && port > 0 && port < 65536) {
        settings.port = port;
    }
    registry.ReadBool(QStringLiteral("TLS"), settings.tls);
    registry.ReadText(QStringLiteral("CAFile"), settings.caFile, kMaxPathLength);
    registry.ReadText(QStringLiteral("User"), settings.user, kMaxNameLength);
    // A stored prefix that is empty counts as missing, and the default prefix stays.
    QString prefix;
    if (registry.ReadText(QStringLiteral("Prefix"), prefix, kMaxNameLength) && !prefix.isEmpty()) {
        settings.prefix = prefix;
    }
    registry.ReadText(QStringLiteral("Station"), settings.station, kMaxNameLength);
    registry.ReadBool(QStringLiteral("Discovery"), settings.discovery);
    return settings;
}

bool SaveMqttSettings(const MqttSettings& settings)
{
    GRegistry registry;
    // The chain ends at the first failed write; values written before it stay stored, so false can
    // mean a partly updated key.
    return registry.Open(RegistryRoot::CurrentUser, kMqttKey, true) &&
           registry.WriteBool(QStringLiteral("Enabled"), settings.enabled) &&
           registry.WriteText(QStringLiteral("Host"), settings.host) &&
           registry.WriteInt(QStringLiteral("Port"), settings.port) &&
           registry.WriteBool(QStringLiteral("TLS"), settings.tls) &&
           registry.WriteText(QStringLiteral("CAFile"), settings.caFile) &&
           registry.WriteText(QStringLiteral("User"), settings.user) &&
           registry.WriteText(QStringLiteral("Prefix"), settings.prefix) &&
           registry.WriteText(QStringLiteral("Station"), settings.station) &&
           registry.WriteBool(QStringLiteral("Discovery"), settings.discovery);
}

}  // namespace quorvant
