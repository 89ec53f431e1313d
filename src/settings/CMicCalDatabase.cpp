/*
 * Keeps microphone calibration records in memory and converts them to and from a binary file of
 * fixed-size records. The constructor loads the file once; after that, lookups and stores touch
 * only the vector, and a change reaches the disk only when Save rewrites the whole file. Names are
 * compared through Key, both for the argument and for each stored record. Loading also decides
 * whether the path may be written at all: a file that can neither be read nor moved away blocks
 * every later Save of that object.
 */
#include "settings/CMicCalDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/qt/SetAsideName.h"
#include "settings/CMicCompLoader.h"

namespace quorvant {
namespace {

// Byte offsets within one record. The name fills 0 to 255, and the verification date runs from 276
// for 256 bytes, which ends exactly at kRecordSize, 276 + 256 = 532.
constexpr std::size_t kFactorOffset = 256;
constexpr std::size_t kClassOffset = 264;
constexpr std::size_t kReservedOffset = 268;
constexpr std::size_t kChangedOffset = 272;
constexpr std::size_t kVerificationOffset = 276;

std::uint32_t GetU32(const char* bytes)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);  // the file is little-endian, as this machine
    return value;
}

void PutU32(char* bytes, std::uint32_t value)
{
    std::memcpy(bytes, &value, sizeof value);
}

// Stops at the first zero byte or after kTextSize bytes, so a field without a terminator does not
// read into the next one.
std::string GetText(const char* bytes)
{
    return std::string(bytes, strnlen(bytes, CMicCalDatabase::kTextSize));
}

// Copies at most 255 bytes and writes no terminator itself; it relies on the caller's buffer being
// zero-filled, as EncodeRecord's is.
void PutText(char* bytes, const std::string& text)
{
    std::memcpy(bytes, text.data(), std::min(text.size(), CMicCalDatabase::kTextSize - 1));
}

MicCalRecord DecodeRecord(const char* bytes)
{
    MicCalRecord record;
    record.name = GetText(bytes);
    std::memcpy(&record.factor, bytes + kFactorOffset, sizeof record.factor);
    record.micClass = GetU32(bytes + kClassOffset);
    record.changedAt = GetU32(bytes + kChangedOffset);
    record.verificationDate = GetText(bytes + kVerificationOffset);
    return record;
}

QByteArray EncodeRecord(const MicCalRecord& record)
{
    QByteArray bytes(static_cast<int>(CMicCalDatabase::kRecordSize), '\0');
    char* data = bytes.data();
    PutText(data, record.name);
    std::memcpy(data + kFactorOffset, &record.factor, sizeof record.factor);
    PutU32(data + kClassOffset, record.micClass & 0xffffu);
    PutU32(data + kReservedOffset, 0);
    PutU32(data + kChangedOffset, record.changedAt);
    PutText(data + kVerificationOffset, record.verificationDate);
    return bytes;
}

}  // namespace

CMicCalDatabase::CMicCalDatabase(QString path, ErrorReporter report)
    : m_path(std::move(path)), m_report(std::move(report))
{
    Load();
}

QString CMicCalDatabase::DefaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Microphones.db"));
}

CMicCalDatabase& CMicCalDatabase::Instance(const ErrorReporter& report)
{
    // Built on the first call only, and the constructor loads the file, so load problems go to the
    // reporter passed in that call.
    static const std::unique_ptr<CMicCalDatabase> database =
        std::make_unique<CMicCalDatabase>(DefaultPath(), report);
    if (report) {
        database->m_report = report;  // the latest caller is the one still there to tell
    }
    return *database;
}

// Reduces a name to its comparison form: "C:\mics\MK1.cal" and "mk1" both give "mk1".
std::string CMicCalDatabase::Key(const std::string& name)
{
    return MicrophoneKey(QString::fromLatin1(name.data(), static_cast<int>(name.size())))
        .toLower()
        .toLatin1()
        .toStdString();
}

void CMicCalDatabase::Load()
{
    QFile file(m_path);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable is not damaged: leave it alone and never write over it.
        m_writable = false;
        if (m_report) {
            m_report("The microphone database " + m_path.toStdString() +
                     " cannot be read; calibrations are not remembered in it.");
        }
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.size() < static_cast<int>(kHeaderSize) || GetU32(bytes.constData()) != kMagic) {
        SetAside("is not a microphone database");
        return;
    }
    const std::uint32_t count = GetU32(bytes.constData() + 4);
    // Complete records actually present; the size check above keeps the subtraction from going
    // below zero. A header that says 3 over a file of 1072 bytes gives (1072 - 8) / 532 = 2, so
    // two records are read.
    const std::size_t whole = (bytes.size() - kHeaderSize) / kRecordSize;
    for (std::size_t i = 0; i < std::min<std::size_t>(count, whole); ++i) {
        m_records.push_back(DecodeRecord(bytes.constData() + kHeaderSize + i * kRecordSize));
    }
    // Too few bytes and extra trailing bytes both count as damage. The records already read stay
    // in memory, so the next Save carries them into the new file.
    if (static_cast<std::size_t>(bytes.size()) != kHeaderSize + count * kRecordSize) {
        SetAside("is damaged (" + std::to_string(m_records.size()) + " of " +
                 std::to_string(count) + " microphones could be read)");
    }
}

// Renames the file rather than deleting it, which frees m_path for a new one. If the rename fails,
// the old file still sits there, so writing is switched off to preserve it.
void CMicCalDatabase::SetAside(const std::string& why)
{
    const QString aside = FreeSetAsideName(m_path);
    std::string text = "The microphone database " + m_path.toStdString() + " " + why + ".";
    if (QFile::rename(m_path, aside)) {
        m_setAside = aside;
        text += " It was kept as " + aside.toStdString() + " and a new one is started.";
    } else {
        m_writable = false;
        text += " It could not be moved aside, so calibrations are not remembered in it.";
    }
    if (m_report) {
        m_report(text);
    }
}

std::optional<MicCalRecord> CMicCalDatabase::Lookup(const std::string& name) const
{
    const std::string key = Key(name);
    for (const MicCalRecord& record : m_records) {
        if (Key(record.name) == key) {
            return record;
        }
    }
    return std::nullopt;
}

bool CMicCalDatabase::Store(const std::string& name, double factor, std::uint32_t micClass,
                            const std::string& verificationDate, std::uint32_t now)
{
    const std::string key = Key(name);
    if (key.empty()) {
        return false;
    }
    // A linear search; if several stored records share a key, the first is updated, the same one
    // Lookup returns.
    auto found = std::find_if(m_records.begin(), m_records.end(),
                              [&](const MicCalRecord& record) { return Key(record.name) == key; });
    if (found == m_records.end()) {
        MicCalRecord added;
        added.name = MicrophoneKey(QString::fromLatin1(name.c_str())).toLatin1().toStdString();
        // The new record keeps its letter case but loses folder and extension. The iterator is
        // taken from insert because growing the vector invalidates the old one.
        found = m_records.insert(m_records.end(), added);
    }
    found->factor = factor;
    found->micClass = micClass & 0xffffu;
    found->verificationDate = verificationDate;
    found->changedAt = now;
    return true;
}

bool CMicCalDatabase::Save()
{
    // Loading found a file here that must not be overwritten and reported it then, so this refusal
    // adds no message.
    if (!m_writable) {
        return false;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    QByteArray bytes(static_cast<int>(kHeaderSize), '\0');
    PutU32(bytes.data(), kMagic);
    PutU32(bytes.data() + 4, static_cast<std::uint32_t>(m_records.size()));
    for (const MicCalRecord& record : m_records) {
        bytes.append(EncodeRecord(record));
    }
    // Only commit replaces the old file; if opening, writing or committing fails, the previous
    // database stays as it was.
    const bool saved =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!saved && m_report) {
        m_report("The microphone database " + m_path.toStdString() +
                 " could not be written: " + file.errorString().toStdString());
    }
    return saved;
}

}  // namespace quorvant
