/*
 * Appends signed entries to a seal file beside a growing log. ReadLog fetches the log's prefix and
 * the records past m_taken, TakeNewRecords queues them with a one-byte check each, and Link folds
 * the queue into the running hash m_chain and signs it. Append signs each entry over the signature
 * of the one before, so the entries hold only in the order they were written. Follow,
 * SealCorrectionChange and Finish return false unless Begin has succeeded and the seal is still
 * open.
 */
#include "seal/CLogSealer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"

namespace quorvant::seal {

namespace {

// A link never covers more records than this, so that after a correction change the records of
// a long log are sealed again in entries of a bounded size.
constexpr std::size_t kMaxLinkRecords = 86400;

// The recorder writes the current version: header, information record, then the records.
constexpr std::size_t kPrefixSize = sizeof(LogHeader) + sizeof(LogInfoRecord);

// pread may give fewer bytes than asked for, so it is repeated until `size` bytes are in. End of
// file counts as failure, as when the file shrank after its size was taken. A size of 0 succeeds
// without reading.
bool ReadAt(int fd, std::string& out, std::size_t size, off_t offset)
{
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out.data() + done, size - done, offset + done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// `prefix` must hold at least a LogHeader; ReadLog has read kPrefixSize bytes before it asks.
std::size_t RecordSizeOf(const std::string& prefix)
{
    LogHeader header{};
    std::memcpy(&header, prefix.data(), sizeof header);
    return (header.flags & kLogFlagOctave) != 0 ? sizeof(OctaveLogRecord) : sizeof(LogRecord);
}

}  // namespace

std::string SealPathOf(const std::string& logPath)
{
    return logPath + ".seal";
}

CLogSealer::CLogSealer(const SealKeyPair& key, std::chrono::steady_clock::duration linkInterval)
    : m_key(key), m_linkInterval(linkInterval)
{
}

// Closes the file without an End entry, which only Finish writes.
CLogSealer::~CLogSealer()
{
    Close();
}

void CLogSealer::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes Active() false and a second Close harmless.
        m_fd = -1;
    }
}

bool CLogSealer::Begin(const std::string& logPath, std::string& error)
{
    Close();
    m_logPath = logPath;
    m_taken = m_linked = 0;
    m_pendingRecords.clear();
    m_pendingChecks.clear();
    m_chain = Digest{};
    m_previous = Signature{};
    m_prefix.clear();
    std::string prefix, records;
    m_recordSize = 0;  // the header tells
    // Read before the seal is opened with O_TRUNC, so a log that cannot be read leaves an existing
    // seal file as it was.
    if (!ReadLog(prefix, records, error)) {
        return false;
    }
    const std::string sealPath = SealPathOf(logPath);
    // O_APPEND puts each write at the file's current end, also after Append has cut the file back.
    // O_NOFOLLOW makes the open fail when the seal's name is a symbolic link.
    m_fd = ::open(sealPath.c_str(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_fd < 0 ||
        ::write(m_fd, kSealTag, sizeof kSealTag) != static_cast<ssize_t>(sizeof kSealTag)) {
        error = "the seal " + sealPath + " cannot be written: " + std::strerror(errno);
        Close();
        return false;
    }
    m_sealBytes = sizeof kSealTag;
    StartBody start;
    start.logName = std::filesystem::path(logPath).filename().string();
    start.publicKey = m_key.publicKey;
    start.recordSize = static_cast<std::uint32_t>(m_recordSize);
    start.prefix = prefix;
    m_prefix = prefix;
    SealEntry entry;
    entry.type = EntryType::Start;
    entry.body = EncodeStart(start);
    m_lastLink = std::chrono::steady_clock::now();
    if (!Append(std::move(entry), error)) {
        Close();  // begun again with the next records
        return false;
    }
    // Only queued here; a later call signs them in a link.
    TakeNewRecords(records);
    return true;
}

// Reads the prefix and the whole records past m_taken, but leaves m_taken to the caller. With
// 40-byte records and 100 bytes after the prefix, `whole` is 2; if one record is taken, 40 bytes
// are read from kPrefixSize + 40 and the last 20 bytes wait for a later call. A log with fewer
// records than were taken is an error.
bool CLogSealer::ReadLog(std::string& prefix, std::string& records, std::string& error)
{
    // O_NONBLOCK keeps the open from waiting on a pipe, which S_ISREG then turns down.
    const int fd = ::open(m_logPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    bool ok = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
              static_cast<std::size_t>(status.st_size) >= kPrefixSize &&
              ReadAt(fd, prefix, kPrefixSize, 0);
    // Found once for each log, then kept until Begin sets it back to 0.
    if (ok && m_recordSize == 0) {
        m_recordSize = RecordSizeOf(prefix);
    }
    if (ok) {
        const std::uint64_t whole =
            (static_cast<std::uint64_t>(status.st_size) - kPrefixSize) / m_recordSize;
        ok = whole >= m_taken &&
             ReadAt(fd, records, static_cast<std::size_t>((whole - m_taken) * m_recordSize),
                    static_cast<off_t>(kPrefixSize + m_taken * m_recordSize));
    }
    if (!ok) {
        error = "the log " + m_logPath + " cannot be read for its seal";
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

bool CLogSealer::TakeNewRecords(const std::string& records)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(records.data());
    for (std::size_t at = 0; at + m_recordSize <= records.size(); at += m_recordSize) {
        // The check depends on the record's index, so m_taken must advance with each record and
        // not once for the block. The two queues stay in step, one check for every m_recordSize
        // bytes; LinkBlock relies on that when it cuts both.
        m_pendingChecks.push_back(
            static_cast<char>(RecordCheck(m_taken, bytes + at, m_recordSize)));
        ++m_taken;
    }
    m_pendingRecords += records;
    return true;
}

bool CLogSealer::SealPrefixChange(const std::string& prefix, std::string& error)
{
    if (prefix == m_prefix) {
        return true;
    }
    SealEntry entry;
    entry.type = EntryType::Header;
    entry.body = EncodePrefix(prefix);
    if (!Append(std::move(entry), error)) {
        return false;  // sealed with the next records
    }
    // Moved on only once the entry is written; otherwise the next comparison would find no change
    // left to seal.
    m_prefix = prefix;
    return true;
}

bool CLogSealer::Follow(std::string& error)
{
    if (!Active()) {
        return false;
    }
    std::string prefix, records;
    if (!ReadLog(prefix, records, error)) {
        return false;
    }
    // Queued before the prefix is dealt with: if that entry fails, the records are already counted
    // and the next read starts after them.
    TakeNewRecords(records);
    if (!SealPrefixChange(prefix, error)) {
        return false;
    }
    // The first record is linked at once, so that a recording cut short early still holds a
    // signed start of its measurement.
    const bool due =
        m_linked == 0 || std::chrono::steady_clock::now() - m_lastLink >= m_linkInterval;
    // The second condition keeps a log without new records from getting an empty link.
    if (due && m_taken > m_linked) {
        return Link(error);
    }
    return true;
}

bool CLogSealer::Link(std::string& error)
{
    // 200000 pending records give blocks of 86400, 86400 and 27200. Exactly 86400 skip the loop,
    // so the last block is never empty when something was pending.
    while (m_pendingChecks.size() > kMaxLinkRecords) {
        if (!LinkBlock(kMaxLinkRecords, error)) {
            return false;
        }
    }
    return LinkBlock(m_pendingChecks.size(), error);
}

// A link that cannot be written leaves its records pending, for the next link to cover.
bool CLogSealer::LinkBlock(std::size_t records, std::string& error)
{
    const std::size_t bytes = records * m_recordSize;
    const Digest before = m_chain;
    // Extended before Append, which signs over m_chain, and put back if the write fails; otherwise
    // the next link would fold the same records in twice.
    m_chain =
        ExtendChain(m_chain, reinterpret_cast<const std::uint8_t*>(m_pendingRecords.data()), bytes);
    SealEntry entry;
    entry.type = EntryType::Link;
    // The count runs from the start of the chain, not of the block: 27200 records after 86400
    // linked ones store 113600. The checks are those of this block only.
    entry.body = EncodeCount(static_cast<std::uint32_t>(m_linked + records),
                             m_pendingChecks.substr(0, records));
    if (!Append(std::move(entry), error)) {
        m_chain = before;
        return false;
    }
    m_linked += records;
    m_pendingRecords.erase(0, bytes);
    m_pendingChecks.erase(0, records);
    m_lastLink = std::chrono::steady_clock::now();
    return true;
}

bool CLogSealer::SealCorrectionChange(const CorrectionBody& change, std::string& error)
{
    if (!Active()) {
        return false;
    }
    std::string prefix, records;
    const std::uint64_t taken = m_taken;
    m_taken = 0;  // every record is read again
    if (!ReadLog(prefix, records, error)) {
        m_taken = taken;
        return false;
    }
    CorrectionBody body = change;
    // The entry carries the old chain's last value and is also signed over it, because m_chain is
    // reset only after Append.
    body.chainBefore = m_chain;
    body.prefix = prefix;
    SealEntry entry;
    entry.type = EntryType::Correction;
    entry.body = EncodeCorrection(body);
    if (!Append(std::move(entry), error)) {
        return false;
    }
    m_prefix = prefix;
    m_chain = Digest{};
    m_linked = 0;
    // Queued bytes from before the rewrite are dropped; `records` holds the same records as they
    // now stand in the log.
    m_pendingRecords.clear();
    m_pendingChecks.clear();
    // m_taken is 0 here, so record indices count from the first record again.
    TakeNewRecords(records);
    return m_taken == 0 || Link(error);
}

bool CLogSealer::Finish(std::string& error)
{
    if (!Active()) {
        return false;
    }
    std::string prefix, records;
    bool ok = ReadLog(prefix, records, error);
    if (ok) {
        TakeNewRecords(records);
        // Whatever is still queued is linked without waiting for the interval.
        ok = SealPrefixChange(prefix, error) && (m_taken == m_linked || Link(error));
    }
    if (ok) {
        SealEntry entry;
        entry.type = EntryType::End;
        entry.body = EncodeCount(static_cast<std::uint32_t>(m_taken));
        ok = Append(std::move(entry), error);
    }
    // Closed on failure too; the seal then simply has no End entry.
    Close();
    return ok;
}

bool CLogSealer::Append(SealEntry entry, std::string& error)
{
    // m_previous changes only after a successful write, so an entry that is tried again is signed
    // over the last one that was kept.
    SignEntry(entry, m_previous, m_chain, m_key.secretKey);
    const std::string bytes = EncodeEntry(entry);
    // One write per entry: a recorder killed in between leaves whole entries, or a partial last
    // one that the verifier leaves aside. A write that fails in part (a full disk) is cut off
    // again, so that the entry can be written whole once there is room.
    const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
    const bool whole = written == static_cast<ssize_t>(bytes.size());
    // A failed fdatasync is treated like a short write: even a whole entry is cut off again, since
    // m_previous and m_sealBytes do not yet count it.
    if (!whole || ::fdatasync(m_fd) != 0) {
        error = "the seal " + SealPathOf(m_logPath) + " cannot be written: " +
                (whole || written < 0 ? std::strerror(errno) : "only in part (is the disk full?)");
        if (::ftruncate(m_fd, static_cast<off_t>(m_sealBytes)) != 0) {
            Close();  // what follows would not be read: begun again with the next records
        }
        return false;
    }
    m_sealBytes += bytes.size();
    m_previous = entry.signature;
    return true;
}

}  // namespace quorvant::seal
