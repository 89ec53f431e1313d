#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvant {

// What the program remembers of one microphone after a field calibration. Texts are
// Windows-1252 bytes, as stored.
struct MicCalRecord {
    std::string name;             // without folder and extension
    double factor = 1.0;          // relative sensitivity, 1.0 = nominal
    std::uint32_t micClass = 0;   // the low 16 bits are used
    std::uint32_t changedAt = 0;  // absolute seconds
    std::string verificationDate;
};

// "Microphones.db": the microphones calibrated on this computer, in a fixed little-endian layout
// (magic, count, 532-byte records). One object serves the whole program; it is read when made
// and written through a temporary file that replaces the old one, so a crash mid-write never
// leaves half a file. A file that is not a database, or one that is cut short, is reported once
// and set aside under a new name before anything is written in its place.
class CMicCalDatabase {
public:
    static constexpr std::uint32_t kMagic = 0x1257ca01;
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kRecordSize = 532;
    static constexpr std::size_t kTextSize = 256;

    using ErrorReporter = std::function<void(const std::string& text)>;

    CMicCalDatabase(QString path, ErrorReporter report);

    // The file in the per-user data folder.
    static QString DefaultPath();
    // The program's one database, made on first use at DefaultPath(); `report` is taken then.
    static CMicCalDatabase& Instance(const ErrorReporter& report = {});

    std::optional<MicCalRecord> Lookup(const std::string& name) const;
    // Replaces the record of the same name (letter case, folder and extension aside) or adds
    // one; the change time becomes `now`. False when the name is empty.
    bool Store(const std::string& name, double factor, std::uint32_t micClass,
               const std::string& verificationDate, std::uint32_t now);
    // Writes the whole database; false (reported) when it cannot.
    bool Save();

    const std::vector<MicCalRecord>& Records() const { return m_records; }
    const QString& Path() const { return m_path; }
    // Where a damaged or foreign file was moved; empty when none was.
    const QString& SetAsidePath() const { return m_setAside; }

private:
    void Load();
    void SetAside(const std::string& why);
    static std::string Key(const std::string& name);

    QString m_path;
    ErrorReporter m_report;
    std::vector<MicCalRecord> m_records;
    QString m_setAside;
    bool m_writable = true;  // false when a damaged file could not be moved out of the way
};

}  // namespace quorvant
