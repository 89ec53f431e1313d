/*
 * Reads a numbered list of microphones from the registry into memory and finds entries by a
 * reduced form of their name. Load must run before Find has anything to search, and each Load
 * replaces the previous list. MicrophoneKey is shared with the calibration database, so a change
 * to it alters matching in both.
 */
#include "settings/CMicCompLoader.h"

#include "core/qt/GRegistry.h"

namespace quorvant {

namespace {

constexpr int kNameLength = 256;  // up to 255 characters
constexpr int kNumberLength = 64;

// Pads the index to four digits: "Name" and 7 give "Name0007".
QString ValueName(const char* prefix, std::size_t index)
{
    return QString::asprintf("%s%04u", prefix, static_cast<unsigned>(index));
}

bool ReadEntry(const GRegistry& registry, std::size_t index, MicCompRecord& entry)
{
    double millivoltsPerPascal = 0.0;
    QString date;
    if (!registry.ReadText(ValueName("Name", index), entry.name, kNameLength) ||
        !registry.ReadDouble(ValueName("Sens", index), millivoltsPerPascal) ||
        !registry.ReadText(ValueName("Date", index), date, kNumberLength) ||
        !registry.ReadText(ValueName("VerifiedDate", index), entry.verifiedDate, kNameLength)) {
        return false;
    }
    bool isNumber = false;
    entry.calibrationDate = date.trimmed().toUInt(&isNumber);
    // Stored in mV/Pa, held in V/Pa: 50 becomes 0.05. A date that is not an unsigned number
    // rejects the entry, which ends the list in Load.
    entry.sensitivity = millivoltsPerPascal * 0.001;
    return isNumber;
}

}  // namespace

bool CMicCompLoader::Load()
{
    m_entries.clear();
    GRegistry registry;
    if (!registry.Open(RegistryRoot::CurrentUser, QStringLiteral("Settings\\MicCal"), false)) {
        return false;
    }
    MicCompRecord entry;
    // The list size doubles as the next index, so numbering must run without gaps.
    while (m_entries.size() < kMaxEntries && ReadEntry(registry, m_entries.size(), entry)) {
        m_entries.push_back(entry);
    }
    return true;
}

std::optional<MicCompRecord> CMicCompLoader::Find(const QString& name) const
{
    const QString key = MicrophoneKey(name);
    for (const MicCompRecord& entry : m_entries) {
        if (MicrophoneKey(entry.name).compare(key, Qt::CaseInsensitive) == 0) {
            return entry;
        }
    }
    return std::nullopt;
}

QString MicrophoneKey(const QString& name)
{
    const qsizetype folderEnd =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString key = name.mid(folderEnd + 1);
    const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
    // The folder is already gone, so a dot in a folder name cuts nothing. Only the last dot
    // counts: "a.b.cal" becomes "a.b".
    if (dot >= 0) {
        key.truncate(dot);
    }
    return key;
}

}  // namespace quorvant
