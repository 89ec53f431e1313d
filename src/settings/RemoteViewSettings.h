#pragma once

#include <QString>

namespace quorvant {

// The remote view of the desktop program as the user sets it. Off until the user turns it on,
// and then on the loopback address until the user names another. The access token is a secret
// and lives in the keyring (kRemoteViewTokenName), never here.
struct RemoteViewSettings {
    static constexpr int kDefaultPort = 8480;

    bool enabled = false;
    QString address = QStringLiteral("127.0.0.1");
    int port = kDefaultPort;
    QString certificateFile;  // TLS when both files are set
    QString keyFile;
};

inline const QString kRemoteViewTokenName = QStringLiteral("RemoteViewToken");

// A missing or malformed value leaves its default.
RemoteViewSettings LoadRemoteViewSettings();
bool SaveRemoteViewSettings(const RemoteViewSettings& settings);

}  // namespace quorvant
