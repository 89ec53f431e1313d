#pragma once

#include <QString>

namespace quorvant {

// The limit profiles and alarm channels of the desktop program as the user sets them. No
// profile until the user chooses one, so nothing changes for a user who chooses none. The
// webhook's secret signs every alert; it lives in the keyring (kWebhookSecretName), never here.
struct AlarmSettings {
    QString liveProfile;      // watched over the live log: a profile's name or a file; empty: none
    QString viewedProfile;    // judged over a log opened for viewing and its printed page
    int reminderMinutes = 0;  // a reminder while an alarm stays open; 0: none
    QString webhookUrl;       // empty: no webhook
    QString webhookCaFile;    // a CA bundle for a receiver with its own certificate

    bool operator==(const AlarmSettings&) const = default;
};

inline const QString kWebhookSecretName = QStringLiteral("WebhookSecret");

// A missing or malformed value leaves its default.
AlarmSettings LoadAlarmSettings();
bool SaveAlarmSettings(const AlarmSettings& settings);

}  // namespace quorvant
