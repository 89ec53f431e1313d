/*
 * Loads and saves the remote view settings under their own registry key. Loading lays each stored
 * value over the defaults of the struct, and a key that cannot be opened gives the plain defaults:
 * disabled, on 127.0.0.1.
 */
#include "settings/RemoteViewSettings.h"

#include "core/qt/GRegistry.h"

namespace quorvant {

namespace {

const QString kRemoteViewKey = QStringLiteral("Settings\\RemoteView");
constexpr int kMaxPathLength = 4096;

}  // namespace

RemoteViewSettings LoadRemoteViewSettings()
{
    RemoteViewSettings settings;
    GRegistry registry;
    if (!registry.Open(RegistryRoot::CurrentUser, kRemoteViewKey, false)) {
        return settings;
    }
    registry.ReadBool(QStringLiteral("Enabled"), settings.enabled);
    registry.ReadText(QStringLiteral("Address"), settings.address, 64);
    // Checked in a copy first: a stored 0 or 65536 is dropped and 8480 stays.
    int port = settings.port;
    if (registry.ReadInt(QStringLiteral("Port"), port) && port > 0 && port < 65536) {
        settings.port = port;
    }
    registry.ReadText(QStringLiteral("CertificateFile"), settings.certificateFile, kMaxPathLength);
    registry.ReadText(QStringLiteral("KeyFile"), settings.keyFile, kMaxPathLength);
    return settings;
}

bool SaveRemoteViewSettings(const RemoteViewSettings& settings)
{
    GRegistry registry;
    // Writes in order and stops at the first failure, without undoing the values already written.
    return registry.Open(RegistryRoot::CurrentUser, kRemoteViewKey, true) &&
           registry.WriteBool(QStringLiteral("Enabled"), settings.enabled) &&
           registry.WriteText(QStringLiteral("Address"), settings.address) &&
           registry.WriteInt(QStringLiteral("Port"), settings.port) &&
           registry.WriteText(QStringLiteral("CertificateFile"), settings.certificateFile) &&
           registry.WriteText(QStringLiteral("KeyFile"), settings.keyFile);
}

}  // namespace quorvant
