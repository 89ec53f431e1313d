#pragma once

#include <cstdint>
#include <string>

#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"

namespace quorvant::mqtt {

// A .leq file the station is recording or has recorded, read as the outbox of its publisher:
// the header and log information once, then any record by its index, straight from the disk.
// Only files of the current version are published (the recorder writes no other).
class StationLogFile {
public:
    // Reads the header and log information; false with `why` for a file that is not a level
    // log of the current version.
    bool Open(const std::string& path, std::string* why);

    // Whole records in the file now (a record being written is not counted yet).
    bool CountRecords(std::uint64_t* count, std::string* why) const;
    // The stored bytes of record `index`.
    bool ReadRecord(std::uint64_t index, std::string* bytes, std::string* why) const;
    // The stored bytes of records [first, first + count), one after the other.
    bool ReadRecords(std::uint64_t first, std::uint64_t count, std::string* bytes,
                     std::string* why) const;

    const std::string& Path() const { return m_path; }
    std::string BaseName() const;
    const LogHeader& Header() const { return m_header; }
    const LogInfoRecord& Info() const { return m_info; }
    std::size_t RecordSize() const { return m_recordSize; }
    bool Octave() const { return (m_header.flags & kLogFlagOctave) != 0; }

private:
    std::string m_path;
    LogHeader m_header{};
    LogInfoRecord m_info{};
    std::size_t m_recordSize = 0;
};

}  // namespace quorvant::mqtt
