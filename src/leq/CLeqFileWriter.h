#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"

namespace quorvant {

// Writes a .leq file of the current version: header, log information, then records appended one
// at a time and flushed at once, so a crash loses at most the header's final count.
class CLeqFileWriter {
public:
    CLeqFileWriter() = default;
    ~CLeqFileWriter();
    CLeqFileWriter(const CLeqFileWriter&) = delete;
    CLeqFileWriter& operator=(const CLeqFileWriter&) = delete;

    // Creates (or truncates) the file and writes the header and the information.
    bool Create(const std::string& path, const LogHeader& header, const LogInfoRecord& info);
    bool IsOpen() const { return m_file != nullptr; }

    bool Append(const LogRecord& record);
    bool Append(const OctaveLogRecord& record);

    // Rewrites the header and the information in place; appends continue at the end.
    bool RewriteHeaderAndInfo(const LogHeader& header, const LogInfoRecord& info);
    // Rewrites the whole file: header, information and every record (after a correction change).
    bool RewriteAll(const LogHeader& header, const LogInfoRecord& info,
                    const std::vector<LogRecord>& records);
    bool RewriteAll(const LogHeader& header, const LogInfoRecord& info,
                    const std::vector<OctaveLogRecord>& records);

    // Flushes and closes; true when every byte reached the file.
    bool Close();

private:
    bool WriteBytes(const void* bytes, std::size_t size);
    bool WriteStart(const LogHeader& header, const LogInfoRecord& info);
    bool Flush();
    template <class Record>
    bool RewriteAllRecords(const LogHeader& header, const LogInfoRecord& info,
                           const std::vector<Record>& records);

    std::FILE* m_file = nullptr;
};

// Writes a complete log in one go (tests, tools); the header is written as given.
template <class Record>
bool WriteLeqFile(const std::string& path, const LogHeader& header, const LogInfoRecord& info,
                  const std::vector<Record>& records)
{
    CLeqFileWriter writer;
    if (!writer.Create(path, header, info)) {
        return false;
    }
    for (const Record& record : records) {
        if (!writer.Append(record)) {
            return false;
        }
    }
    return writer.Close();
}

}  // namespace quorvant
