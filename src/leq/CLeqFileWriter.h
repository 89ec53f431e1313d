#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"

namespace quorvant {

// How far a write must have gone before the writer reports it done.
enum class WriteSafety {
    Buffered,  // handed to the operating system (tools, tests, exports)
    Durable,   // on the disk: a power cut after the call loses nothing that was written
    // Created as Durable; appended records reach the disk at the next SyncRecords(), so that a
    // writer taking many records a second pays for one sync per batch rather than per record.
    DurableWhenSynced,
};

// Writes a .leq file of the current version: header, log information, then records appended one
// at a time and flushed at once, so a crash loses at most the header's final count.
//
// A new file and a whole-file rewrite are first written to a temporary file beside the target
// and then renamed over it: a failure or a crash part-way leaves the previous file (or no file)
// rather than a half-written log. A failed append is cut back off the file, so that the records
// written after it still start on a record boundary.
class CLeqFileWriter {
public:
    CLeqFileWriter() = default;
    ~CLeqFileWriter();
    CLeqFileWriter(const CLeqFileWriter&) = delete;
    CLeqFileWriter& operator=(const CLeqFileWriter&) = delete;

    // Creates (or replaces) the file and writes the header and the information.
    bool Create(const std::string& path, const LogHeader& header, const LogInfoRecord& info,
                WriteSafety safety = WriteSafety::Buffered);
    // Opens an existing file of the current version to append records of `recordSize` bytes. A
    // partial record at its end (a crash part-way through an append) is cut off.
    bool Reopen(const std::string& path, std::size_t recordSize,
                WriteSafety safety = WriteSafety::Buffered);
    bool IsOpen() const { return m_file != nullptr; }
    // Bytes known to be complete in the file: header, information and whole records.
    std::uint64_t Size() const { return m_goodSize; }

    bool Append(const LogRecord& record);
    bool Append(const OctaveLogRecord& record);

    // Rewrites the header and the information in place; appends continue at the end.
    bool RewriteHeaderAndInfo(const LogHeader& header, const LogInfoRecord& info);
    // Replaces the whole file: header, information and every record (after a correction change).
    // On failure the previous file stays open and unchanged.
    bool RewriteAll(const LogHeader& header, const LogInfoRecord& info,
                    std::span<const LogRecord> records);
    bool RewriteAll(const LogHeader& header, const LogInfoRecord& info,
                    std::span<const OctaveLogRecord> records);

    // Makes every record appended so far durable, whatever the safety.
    bool SyncRecords();

    // Flushes and closes; true when every byte reached the file.
    bool Close();

private:
    bool AppendBytes(const void* bytes, std::size_t size);
    bool ReplaceWith(const LogHeader& header, const LogInfoRecord& info, const void* records,
                     std::size_t recordBytes);
    bool Sync(bool dataOnly);

    std::FILE* m_file = nullptr;
    std::string m_path;
    WriteSafety m_safety = WriteSafety::Buffered;
    std::uint64_t m_goodSize = 0;  // bytes known to be complete in the file
};

// Writes a complete log in one go (tests, tools); the header is written as given. `records` is
// any contiguous list of either record form.
template <class Records>
bool WriteLeqFile(const std::string& path, const LogHeader& header, const LogInfoRecord& info,
                  const Records& records)
{
    CLeqFileWriter writer;
    return writer.Create(path, header, info) && writer.RewriteAll(header, info, records) &&
           writer.Close();
}

}  // namespace quorvant
