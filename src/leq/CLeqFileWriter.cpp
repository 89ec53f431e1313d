/*
 * Keeps one open stream on a log file, with m_goodSize as the length up to the last complete
 * record. Create and the RewriteAll overloads go through ReplaceWith, which swaps in a finished
 * file; Reopen adopts an existing one after trimming it. Both leave the stream ready for Append,
 * whose failures are undone by truncating to m_goodSize. The safety mode given to Create or Reopen
 * decides how much Sync does in later calls.
 */
#include "leq/CLeqFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/AtomicFile.h"

namespace quorvant {

CLeqFileWriter::~CLeqFileWriter()
{
    Close();
}

bool CLeqFileWriter::Create(const std::string& path, const LogHeader& header,
                            const LogInfoRecord& info, WriteSafety safety)
{
    // Must come before m_safety changes: the old file is synced, or not, under its own mode.
    Close();
    m_path = path;
    m_safety = safety;
    return ReplaceWith(header, info, nullptr, 0);
}

bool CLeqFileWriter::Reopen(const std::string& path, std::size_t recordSize, WriteSafety safety)
{
    Close();
    constexpr std::uint64_t kHeaderBytes = sizeof(LogHeader) + sizeof(LogInfoRecord);
    // A zero record size is refused here because it divides below.
    std::FILE* file = recordSize == 0 ? nullptr : std::fopen(path.c_str(), "r+b");
    struct stat status {};
    if (file == nullptr || fstat(fileno(file), &status) != 0 ||
        static_cast<std::uint64_t>(status.st_size) < kHeaderBytes) {
        if (file != nullptr) {
            std::fclose(file);
        }
        return false;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
    // Integer division drops the partial record: with 100-byte records and 250 bytes after the
    // header and information, 250 / 100 * 100 keeps 200 and cuts 50. The size check above keeps
    // the subtraction from wrapping.
    const std::uint64_t whole = kHeaderBytes + (size - kHeaderBytes) / recordSize * recordSize;
    if ((whole != size && ftruncate(fileno(file), static_cast<off_t>(whole)) != 0) ||
        std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return false;
    }
    m_file = file;
    m_path = path;
    m_safety = safety;
    m_goodSize = whole;
    return true;
}

bool CLeqFileWriter::Append(const LogRecord& record)
{
    return AppendBytes(&record, sizeof record);
}

bool CLeqFileWriter::Append(const OctaveLogRecord& record)
{
    return AppendBytes(&record, sizeof record);
}

bool CLeqFileWriter::AppendBytes(const void* bytes, std::size_t size)
{
    if (m_file == nullptr) {
        return false;
    }
    // Buffered also gets true here, but Sync then returns at once, so only Durable pays for a sync
    // per record.
    const bool syncEach = m_safety != WriteSafety::DurableWhenSynced;
    if (std::fwrite(bytes, 1, size, m_file) == size && std::fflush(m_file) == 0 &&
        (!syncEach || Sync(true))) {
        m_goodSize += size;
        return true;
    }
    // Whatever part of the record reached the file would shift every later record: cut it off.
    std::clearerr(m_file);
    if (ftruncate(fileno(m_file), static_cast<off_t>(m_goodSize)) != 0) {
        // The file can no longer be trusted to end on a record boundary.
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    // Truncating does not move the stream position; without this seek the next record could land
    // beyond the new end and leave a gap.
    std::fseek(m_file, 0, SEEK_END);
    return false;
}

bool CLeqFileWriter::RewriteHeaderAndInfo(const LogHeader& header, const LogInfoRecord& info)
{
    if (m_file == nullptr || std::fseek(m_file, 0, SEEK_SET) != 0) {
        return false;
    }
    const bool written = std::fwrite(&header, sizeof header, 1, m_file) == 1 &&
                         std::fwrite(&info, sizeof info, 1, m_file) == 1 &&
                         std::fflush(m_file) == 0 && Sync(false);
    // The seek is evaluated first, so appends return to the end even when the writing failed.
    return std::fseek(m_file, 0, SEEK_END) == 0 && written;
}

bool CLeqFileWriter::RewriteAll(const LogHeader& header, const LogInfoRecord& info,
                                std::span<const LogRecord> records)
{
    // The path outlives Close, so a closed log can still be rewritten, which opens it again.
    return !m_path.empty() &&
           ReplaceWith(header, info, records.data(), records.size() * sizeof(LogRecord));
}

bool CLeqFileWriter::RewriteAll(const LogHeader& header, const LogInfoRecord& info,
                                std::span<const OctaveLogRecord> records)
{
    return !m_path.empty() &&
           ReplaceWith(header, info, records.data(), records.size() * sizeof(OctaveLogRecord));
}

bool CLeqFileWriter::ReplaceWith(const LogHeader& header, const LogInfoRecord& info,
                                 const void* records, std::size_t recordBytes)
{
    AtomicFile replacement;
    if (!replacement.Begin(m_path, m_file) || !replacement.Write(&header, sizeof header) ||
        !replacement.Write(&info, sizeof info) ||
        (recordBytes > 0 && !replacement.Write(records, recordBytes))) {
        return false;
    }
    std::FILE* file = replacement.Commit(m_safety != WriteSafety::Buffered);
    if (file == nullptr) {
        return false;
    }
    // The old stream is given up only once the replacement is committed, so earlier failures leave
    // it usable.
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
    m_file = file;
    m_goodSize = sizeof header + sizeof info + recordBytes;
    return true;
}

// Needs an open file whose stdio buffer is already flushed, as the descriptor calls do not see
// that buffer.
bool CLeqFileWriter::Sync(bool dataOnly)
{
    if (m_safety == WriteSafety::Buffered) {
        return true;
    }
    const int fd = fileno(m_file);
    return (dataOnly ? fdatasync(fd) : fsync(fd)) == 0;
}

bool CLeqFileWriter::SyncRecords()
{
    // Calls fdatasync directly because Sync would skip it in Buffered mode.
    return m_file != nullptr && std::fflush(m_file) == 0 && fdatasync(fileno(m_file)) == 0;
}

bool CLeqFileWriter::Close()
{
    if (m_file == nullptr) {
        return true;
    }
    const bool flushed = std::fflush(m_file) == 0 && Sync(false);
    // Runs even after a failed flush, so the stream is released either way.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return flushed && closed;
}

}  // namespace quorvant
