#pragma once

#include <QString>

#include <string>

#include "settings/EmailRecord.h"
#include "settings/MailTransportSettings.h"
#include "settings/SettingsRecord.h"

namespace quorvant {

class CSecretStore;
class GRegistry;
class IMessageSink;

// What the start-up check found; showing the message and starting the device are up to the
// caller.
struct StartupCheck {
    // The folder of the log names did not exist; the names and the automatic start at start-up
    // have been cleared, and `message` is the error to show.
    bool logFolderMissing = false;
    std::string message;
    // A device address is set, so reading can start; otherwise the device setup is due.
    bool deviceConfigured = false;
};

// The user's settings: the settings record, the e-mail record and the few single values beside
// them, loaded from and saved to the "Settings" key, with the two passwords kept in the secret
// store. The in-memory records hold the passwords in plain text so that dialogs and the mail
// sender can use them; the stored records never do.
class CSettingsStore {
public:
    static constexpr int kDefaultDevicePort = 161;

    // `sink` (may be null) is told, once, when passwords cannot be kept beyond this session.
    CSettingsStore(CSecretStore& secrets, IMessageSink* sink);

    // Defaults, then `LoadSettings`, then the start-up check of the log folder.
    StartupCheck LoadDefaults();
    void SetDefaults();
    // True when every value of the chain was read; a missing or malformed one ends the chain and
    // leaves the rest at its default.
    bool LoadSettings();
    StartupCheck CheckLogFolder();
    // True when every value and secret was stored.
    bool SaveSettings();

    SettingsRecord& Settings() { return m_settings; }
    const SettingsRecord& Settings() const { return m_settings; }
    EmailRecord& Email() { return m_email; }
    const EmailRecord& Email() const { return m_email; }

    // Program weighting code: 0 A, 2 C, 6 Z.
    int Weighting() const { return m_weighting; }
    void SetWeighting(int code) { m_weighting = code; }
    const QString& PrintComment() const { return m_printComment; }
    void SetPrintComment(const QString& comment) { m_printComment = comment; }
    bool Fahrenheit() const { return m_fahrenheit; }
    void SetFahrenheit(bool on) { m_fahrenheit = on; }
    bool TabSeparated() const { return m_tabSeparated; }
    void SetTabSeparated(bool on) { m_tabSeparated = on; }

    // SNMP community of the device (the factory write community unless changed) and its port.
    const QString& DeviceCommunity() const { return m_deviceCommunity; }
    void SetDeviceCommunity(const QString& community) { m_deviceCommunity = community; }
    int DevicePort() const { return m_devicePort; }
    void SetDevicePort(int port) { m_devicePort = port; }

    // TLS mode, "require TLS" and CA file of the SMTP server, beside the e-mail record.
    const MailTransportSettings& MailTransport() const { return m_mailTransport; }
    void SetMailTransport(const MailTransportSettings& transport) { m_mailTransport = transport; }

private:
    bool ReadChain(const GRegistry& registry);
    bool ReadWeighting(const GRegistry& registry);
    bool ReadSettingsRecord(const GRegistry& registry);
    bool ReadPrintComment(const GRegistry& registry);
    bool ReadEmailRecord(const GRegistry& registry);
    void ReadDeviceConnection(const GRegistry& registry);
    void ReadMailTransport(const GRegistry& registry);
    void LoadPasswords();
    bool SavePasswords();
    bool SavePassword(const QString& name, const QString& password);
    bool WriteValues(GRegistry& registry) const;
    void TellPasswordsAreNotKept();

    CSecretStore& m_secrets;
    IMessageSink* m_sink;
    bool m_toldPasswordsNotKept = false;

    SettingsRecord m_settings;
    EmailRecord m_email;
    int m_weighting = 0;
    QString m_printComment;
    bool m_fahrenheit = false;
    bool m_tabSeparated = false;
    QString m_deviceCommunity;
    int m_devicePort = kDefaultDevicePort;
    MailTransportSettings m_mailTransport;

    // Set while a password taken from an older stored record waits to move to the secret store.
    bool m_smtpPasswordFromRecord = false;
    bool m_stopPasswordFromRecord = false;
};

}  // namespace quorvant
