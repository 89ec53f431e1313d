#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvant {

// One microphone of the registry list, as a calibration tool left it there.
struct MicCompRecord {
    QString name;
    double sensitivity = 0.0;  // V/Pa
    std::uint32_t calibrationDate = 0;
    QString verifiedDate;
};

// The read-only microphone list under "Settings\\MicCal": entries n = 0, 1, ... with the values
// "Name%04u", "Sens%04u" (mV/Pa), "Date%04u" and "VerifiedDate%04u". Nothing in the program
// writes it; a log start looks its microphone up here.
class CMicCompLoader {
public:
    static constexpr std::size_t kMaxEntries = 10000;

    // Reads the list; an entry with any value missing ends it. False when the key is absent.
    bool Load();

    // The entry of a microphone name, compared without letter case and without folder or
    // extension on either side.
    std::optional<MicCompRecord> Find(const QString& name) const;

    const std::vector<MicCompRecord>& Entries() const { return m_entries; }

private:
    std::vector<MicCompRecord> m_entries;
};

// A microphone name as the list compares it: no folder ('/' or '\\'), no extension.
QString MicrophoneKey(const QString& name);

}  // namespace quorvant
