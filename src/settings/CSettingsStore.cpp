#include "settings/CSettingsStore.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include "core/FixedText.h"
#include "core/IMessageSink.h"
#include "core/TextCodec.h"
#include "core/qt/GRegistry.h"
#include "settings/CSecretStore.h"
#include "settings/LegacyPassword.h"

namespace quorvant {

namespace {

const QString kSettingsKey = QStringLiteral("Settings");
const QString kWeightingValue = QStringLiteral("SPL Weighting");
const QString kSettingsValue = QStringLiteral("Settings");
const QString kEmailValue = QStringLiteral("Email Notification");
const QString kPrintCommentValue = QStringLiteral("Print Comment");
const QString kFahrenheitValue = QStringLiteral("Fahrenheit");
const QString kTabSeparatedValue = QStringLiteral("Tab Separated Log Export");
const QString kDeviceCommunityValue = QStringLiteral("Device Community");
const QString kDevicePortValue = QStringLiteral("Device Port");
const QString kSmtpTlsValue = QStringLiteral("SMTP TLS");
const QString kSmtpRequireTlsValue = QStringLiteral("SMTP Require TLS");
const QString kSmtpCaFileValue = QStringLiteral("SMTP CA File");
const QString kSmtpPasswordEntry = QStringLiteral("SmtpPassword");
const QString kStopPasswordEntry = QStringLiteral("StopPassword");

const QString kDefaultDeviceCommunity = QStringLiteral("private");
constexpr int kPrintCommentBufferSize = 4096;
constexpr int kCommunityBufferSize = 256;
constexpr int kPathBufferSize = 4096;
// Program weighting codes A, B, C, D, U, AU, Z, M; anything else is a damaged value.
constexpr int kWeightingCodeCount = 8;

const char kMissingLogFolderMessage[] =
    "The path where the log is set to be stored does not exist!\n\nPlease review your settings.";
const char kPasswordsNotKeptMessage[] =
    "No keyring could be reached. Passwords are kept for this session only and are not saved.";

// The folder part of a log path, cut at its last separator; the program has always written
// Windows paths, and paths of this platform use '/'. Empty when the name has no folder part.
std::string FolderOf(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) {
        return {};
    }
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

// Both passwords are UTF-8 in memory and text in the keyring; only the stop password has entries
// of earlier versions to mend.
enum class PasswordEntry { Smtp, Stop };

// Earlier versions handed the stop password's UTF-8 bytes to the keyring as if they were
// Windows-1252, so "s\u00e4ker" came back as "s\u00c3\u00a4ker". Such an entry is read back to
// the password that was typed.
std::string StopPasswordFromKeyring(const std::string& entry)
{
    const std::string bytes = Utf8ToCp1252(entry);
    const bool keptByteForByte = Cp1252ToUtf8(bytes) == entry;
    const bool nonAscii =
        std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    return keptByteForByte && nonAscii && IsValidUtf8(bytes) ? bytes : entry;
}

template <std::size_t N>
bool ReadPasswordInto(CSecretStore& secrets, const QString& entry, PasswordEntry kind,
                      char (&field)[N])
{
    QString secret;
    if (!secrets.Read(entry, secret)) {
        return false;
    }
    const std::string text = secret.toStdString();
    // A password cut short could never be matched again.
    return SetWholeFixedText(field,
                             kind == PasswordEntry::Stop ? StopPasswordFromKeyring(text) : text);
}

}  // namespace

CSettingsStore::CSettingsStore(CSecretStore& secrets, IMessageSink* sink)
    : m_secrets(secrets), m_sink(sink)
{
    SetDefaults();
}

StartupCheck CSettingsStore::LoadDefaults()
{
    SetDefaults();
    LoadSettings();
    return CheckLogFolder();
}

void CSettingsStore::SetDefaults()
{
    m_settings = MakeDefaultSettingsRecord();
    m_email = MakeDefaultEmailRecord();
    m_weighting = 0;
    m_printComment.clear();
    m_fahrenheit = false;
    m_tabSeparated = false;
    m_deviceCommunity = kDefaultDeviceCommunity;
    m_devicePort = kDefaultDevicePort;
    m_mailTransport = MailTransportSettings{};
    m_smtpPasswordFromRecord = false;
    m_stopPasswordFromRecord = false;
}

bool CSettingsStore::LoadSettings()
{
    m_smtpPasswordFromRecord = false;
    m_stopPasswordFromRecord = false;
    bool complete = false;
    GRegistry registry;
    if (registry.Open(RegistryRoot::CurrentUser, kSettingsKey, false)) {
        complete = ReadChain(registry);
        ReadDeviceConnection(registry);
        ReadMailTransport(registry);
    }
    registry.Close();
    LoadPasswords();
    return complete;
}

bool CSettingsStore::ReadChain(const GRegistry& registry)
{
    return ReadWeighting(registry) && ReadSettingsRecord(registry) && ReadPrintComment(registry) &&
           registry.ReadBool(kFahrenheitValue, m_fahrenheit) &&
           registry.ReadBool(kTabSeparatedValue, m_tabSeparated) && ReadEmailRecord(registry);
}

bool CSettingsStore::ReadWeighting(const GRegistry& registry)
{
    int code = 0;
    if (!registry.ReadInt(kWeightingValue, code) || code < 0 || code >= kWeightingCodeCount) {
        return false;
    }
    m_weighting = code;
    return true;
}

bool CSettingsStore::ReadSettingsRecord(const GRegistry& registry)
{
    SettingsRecord record{};
    if (!registry.ReadBinary(kSettingsValue, &record, sizeof record) ||
        record.versionTag != kSettingsVersionTag) {
        return false;
    }
    ApplyLoadFixUps(record);
    // Records of older versions kept the stop password in plain text.
    m_stopPasswordFromRecord = !IsAllZero(record.stopPassword);
    m_settings = record;
    return true;
}

bool CSettingsStore::ReadPrintComment(const GRegistry& registry)
{
    return registry.ReadText(kPrintCommentValue, m_printComment, kPrintCommentBufferSize);
}

bool CSettingsStore::ReadEmailRecord(const GRegistry& registry)
{
    EmailRecord record{};
    if (!registry.ReadBinary(kEmailValue, &record, sizeof record)) {
        return false;
    }
    // Records of older versions kept the password scrambled.
    m_smtpPasswordFromRecord = !IsAllZero(record.password);
    if (m_smtpPasswordFromRecord) {
        ApplyLegacyPasswordKey(record.password, sizeof record.password);
        // Those versions typed it in Windows-1252; it is held as UTF-8 now.
        const std::string typed = Cp1252ToUtf8(GetFixedText(record.password));
        if (!SetWholeFixedText(record.password, typed)) {
            std::memset(record.password, 0, sizeof record.password);
        }
    }
    TerminateTexts(record);
    m_email = record;
    return true;
}

// Read apart from the chain: they were added later, and a missing or invalid one must not keep
// the rest of the settings from loading.
void CSettingsStore::ReadDeviceConnection(const GRegistry& registry)
{
    QString community;
    if (registry.ReadText(kDeviceCommunityValue, community, kCommunityBufferSize) &&
        !community.isEmpty()) {
        m_deviceCommunity = community;
    }
    int port = 0;
    if (registry.ReadInt(kDevicePortValue, port) && port >= 1 && port <= 65535) {
        m_devicePort = port;
    }
}

// Outside the chain for the same reason as the device connection.
void CSettingsStore::ReadMailTransport(const GRegistry& registry)
{
    QString text;
    SmtpTlsMode mode = SmtpTlsMode::Auto;
    if (registry.ReadText(kSmtpTlsValue, text, kCommunityBufferSize) &&
        ParseSmtpTlsMode(text.toStdString(), mode)) {
        m_mailTransport.tlsMode = mode;
    }
    bool requireTls = true;
    if (registry.ReadBool(kSmtpRequireTlsValue, requireTls)) {
        m_mailTransport.requireTls = requireTls;
    }
    if (registry.ReadText(kSmtpCaFileValue, text, kPathBufferSize)) {
        m_mailTransport.caFile = text.toStdString();
    }
}

// A password from an older stored record wins over the keyring, which cannot hold it yet. The
// user hears of a keyring that does not answer only when a password is actually required.
void CSettingsStore::LoadPasswords()
{
    bool requiredButUnavailable = false;
    if (!m_smtpPasswordFromRecord &&
        !ReadPasswordInto(m_secrets, kSmtpPasswordEntry, PasswordEntry::Smtp, m_email.password) &&
        !m_secrets.KeyringAnswered() && m_email.authenticationRequired != 0) {
        requiredButUnavailable = true;
    }
    if (!m_stopPasswordFromRecord &&
        !ReadPasswordInto(m_secrets, kStopPasswordEntry, PasswordEntry::Stop,
                          m_settings.stopPassword) &&
        !m_secrets.KeyringAnswered() && m_settings.stopPasswordRequired != 0) {
        requiredButUnavailable = true;
    }
    if (requiredButUnavailable) {
        TellPasswordsAreNotKept();
    }
}

StartupCheck CSettingsStore::CheckLogFolder()
{
    StartupCheck result;
    result.deviceConfigured = IsDeviceAddress(m_settings.deviceAddress[MeterSlot(m_settings)]);
    const std::string current = GetFixedText(m_settings.currentLogFile);
    const std::string base = GetFixedText(m_settings.logBaseName);
    const std::string folder = FolderOf(current.empty() ? base : current);
    if (folder.empty() || QFileInfo(QString::fromStdString(folder)).isDir()) {
        return result;
    }
    SetFixedText(m_settings.currentLogFile, {});
    SetFixedText(m_settings.logBaseName, {});
    m_settings.nameAndStartupFlags &= ~kFlagAutoLogStartAtStartup;
    result.logFolderMissing = true;
    result.message = kMissingLogFolderMessage;
    return result;
}

bool CSettingsStore::SaveSettings()
{
    GRegistry registry;
    bool saved =
        registry.Open(RegistryRoot::CurrentUser, kSettingsKey, true) && WriteValues(registry);
    registry.Close();
    saved = SavePasswords() && saved;
    return saved;
}

bool CSettingsStore::WriteValues(GRegistry& registry) const
{
    SettingsRecord settings = m_settings;
    std::memset(settings.stopPassword, 0, sizeof settings.stopPassword);
    settings.scheduledStartKept = 0;
    EmailRecord email = m_email;
    std::memset(email.password, 0, sizeof email.password);

    // Every value is attempted even when an earlier one failed.
    bool written = registry.WriteInt(kWeightingValue, m_weighting);
    written = registry.WriteBinary(kSettingsValue, &settings, sizeof settings) && written;
    written = registry.WriteBinary(kEmailValue, &email, sizeof email) && written;
    written = registry.WriteText(kPrintCommentValue, m_printComment) && written;
    written = registry.WriteBool(kFahrenheitValue, m_fahrenheit) && written;
    written = registry.WriteBool(kTabSeparatedValue, m_tabSeparated) && written;
    written = registry.WriteText(kDeviceCommunityValue, m_deviceCommunity) && written;
    written = registry.WriteInt(kDevicePortValue, m_devicePort) && written;
    written = registry.WriteText(kSmtpTlsValue,
                                 QString::fromLatin1(SmtpTlsModeName(m_mailTransport.tlsMode))) &&
              written;
    written = registry.WriteBool(kSmtpRequireTlsValue, m_mailTransport.requireTls) && written;
    written =
        registry.WriteText(kSmtpCaFileValue, QString::fromStdString(m_mailTransport.caFile)) &&
        written;
    return written;
}

bool CSettingsStore::SavePasswords()
{
    const bool smtpSaved =
        SavePassword(kSmtpPasswordEntry, QString::fromStdString(GetFixedText(m_email.password)));
    const bool stopSaved = SavePassword(
        kStopPasswordEntry, QString::fromStdString(GetFixedText(m_settings.stopPassword)));
    return smtpSaved && stopSaved;
}

bool CSettingsStore::SavePassword(const QString& name, const QString& password)
{
    if (password.isEmpty()) {
        // Nothing to keep; a keyring that cannot be reached holds nothing to remove either.
        m_secrets.Remove(name);
        return true;
    }
    if (m_secrets.Write(name, password)) {
        return true;
    }
    TellPasswordsAreNotKept();
    return false;
}

void CSettingsStore::TellPasswordsAreNotKept()
{
    if (m_toldPasswordsNotKept) {
        return;
    }
    m_toldPasswordsNotKept = true;
    if (m_sink != nullptr) {
        m_sink->ShowError(kPasswordsNotKeptMessage);
    }
}

}  // namespace quorvant
