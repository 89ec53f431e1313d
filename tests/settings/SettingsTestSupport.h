/*
 * Lets settings tests plant raw stored values, run the code under test and inspect what it left
 * behind. Store writes a StoredValues through GRegistry, while the clearing and reading helpers go
 * through a plain QSettings object, so results are checked without the program's own loading code.
 * RecordingSink takes the place of the user and keeps messages in a list. Stored values outlast a
 * test, so clear them before planting new ones.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>

#include <cstring>
#include <string>
#include <vector>

#include "core/IMessageSink.h"
#include "core/qt/GRegistry.h"
#include "settings/EmailRecord.h"
#include "settings/SettingsRecord.h"

namespace quorvant::test {

class RecordingSink : public IMessageSink {
public:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    bool AskYesNo(const std::string& question, Preset) override
    {
        // Questions land in the same list as errors and are answered with no, so an empty list
        // means that nothing was shown or asked.
        errors.push_back(question);
        return false;
    }
    std::vector<std::string> errors;
};

inline QSettings ProductSettings()
{
    // QSettings can be neither copied nor moved; returning it works only because the object is
    // built directly in the caller's place.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmark"),
                     QStringLiteral("Quorvant"));
}

inline void ClearProductSettings()
{
    QSettings settings = ProductSettings();
    settings.clear();
    settings.sync();
}

// The whole settings file as it lies on disk.
inline QByteArray SettingsFileBytes()
{
    QFile file(ProductSettings().fileName());
    // A file that cannot be opened gives the same result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a binary value below the "Settings" key.
inline QByteArray StoredBinary(const char* name)
{
    return ProductSettings()
        .value(QStringLiteral("Settings/") + QString::fromLatin1(name))
        .toByteArray();
}

// Copies with memcpy because the offset need not be aligned for T. The caller must keep offset
// plus sizeof(T) within the array, and T must be trivially copyable.
template <typename T>
T ReadAt(const QByteArray& bytes, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

// The values of the "Settings" key in the order the program reads them, as an older or damaged
// store may hold them.
struct StoredValues {
    QString weighting = QStringLiteral("2");
    QByteArray settings;
    QString printComment = QStringLiteral("Site survey");
    QString fahrenheit = QStringLiteral("true");
    QString tabSeparated = QStringLiteral("true");
    QByteArray email;
};

// Takes the record's memory as it is, padding included, so Record must be trivially copyable. The
// result is a copy of its own.
template <typename Record>
QByteArray BytesOf(const Record& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

inline void Store(const StoredValues& values)
{
    GRegistry registry;
    registry.Open(RegistryRoot::CurrentUser, QStringLiteral("Settings"), true);
    registry.WriteText(QStringLiteral("SPL Weighting"), values.weighting);
    registry.WriteBinary(QStringLiteral("Settings"), values.settings.constData(),
                         static_cast<std::size_t>(values.settings.size()));
    registry.WriteText(QStringLiteral("Print Comment"), values.printComment);
    registry.WriteText(QStringLiteral("Fahrenheit"), values.fahrenheit);
    registry.WriteText(QStringLiteral("Tab Separated Log Export"), values.tabSeparated);
    registry.WriteBinary(QStringLiteral("Email Notification"), values.email.constData(),
                         static_cast<std::size_t>(values.email.size()));
}

}  // namespace quorvant::test
