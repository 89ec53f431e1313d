/*
 * Reads a level log by position while it may still be growing. Open must succeed first: it keeps
 * the path, the header and the record size that the other methods calculate with. Each later call
 * opens the file anew and closes it before returning, so no descriptor is held in between and a
 * count reflects the file at that moment.
 */
#include "mqtt/StationLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "leq/LogRecord.h"

namespace quorvant::mqtt {

namespace {

constexpr std::size_t kPrefixSize = sizeof(LogHeader) + sizeof(LogInfoRecord);

// Returns false in every case, so a caller can set the reason and leave in one statement; `why`
// may be null.
bool Fail(std::string* why, const std::string& text)
{
    if (why != nullptr) {
        *why = text;
    }
    return false;
}

// Reads exactly `size` bytes at `offset`; false at the end of the file or on an error.
bool ReadAt(int fd, void* target, std::size_t size, off_t offset)
{
    auto* bytes = static_cast<char*>(target);
    std::size_t done = 0;
    while (done < size) {
        // pread may deliver less than asked, so the loop continues from `done`; a result of 0
        // means the file ended too early.
        const ssize_t got = ::pread(fd, bytes + done, size - done, offset + done);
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

class ReadOnlyFile {
public:
    // With O_NONBLOCK, opening a named pipe does not wait for a writer; Regular() then turns it
    // away.
    explicit ReadOnlyFile(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
    }
    ~ReadOnlyFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // The object owns its descriptor, and a copy would close it a second time.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int Fd() const { return m_fd; }
    bool Regular(std::uint64_t* size) const
    {
        struct stat status {};
        if (m_fd < 0 || ::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            return false;
        }
        *size = static_cast<std::uint64_t>(status.st_size);
        return true;
    }

private:
    int m_fd;
};

}  // namespace

bool StationLogFile::Open(const std::string& path, std::string* why)
{
    // Set before any check, so after a failed Open the object may describe the refused file and
    // must not be used.
    m_path = path;
    const ReadOnlyFile file(path);
    std::uint64_t size = 0;
    if (file.Fd() < 0) {
        return Fail(why, "the log " + path + " cannot be read: " + std::strerror(errno));
    }
    if (!file.Regular(&size) || size < kPrefixSize ||
        !ReadAt(file.Fd(), &m_header, sizeof m_header, 0) ||
        !ReadAt(file.Fd(), &m_info, sizeof m_info, sizeof m_header)) {
        return Fail(why, "the log " + path + " has no complete header");
    }
    if (m_header.version != kCurrentLogVersion || m_info.tag != kLogInfoTag) {
        return Fail(why, "the log " + path + " is not of the version this program records");
    }
    m_recordSize = Octave() ? sizeof(OctaveLogRecord) : sizeof(LogRecord);
    return true;
}

// Needs a successful Open, since the record size is 0 until then. The division drops a partial
// record: 150 bytes after the prefix at 59 bytes each count as 2, with 32 left over.
bool StationLogFile::CountRecords(std::uint64_t* count, std::string* why) const
{
    const ReadOnlyFile file(m_path);
    std::uint64_t size = 0;
    if (!file.Regular(&size) || size < kPrefixSize) {
        return Fail(why, "the log " + m_path + " cannot be read");
    }
    *count = (size - kPrefixSize) / m_recordSize;
    return true;
}

bool StationLogFile::ReadRecord(std::uint64_t index, std::string* bytes, std::string* why) const
{
    return ReadRecords(index, 1, bytes, why);
}

bool StationLogFile::ReadRecords(std::uint64_t first, std::uint64_t count, std::string* bytes,
                                 std::string* why) const
{
    const ReadOnlyFile file(m_path);
    bytes->resize(count * m_recordSize);
    // Records follow the prefix without gaps: with 59-byte records, `first` 10 and `count` 5 read
    // 295 bytes starting 590 past the prefix. If the file ends before the last of them, the whole
    // call fails.
    const auto offset = static_cast<off_t>(kPrefixSize + first * m_recordSize);
    if (file.Fd() < 0 || !ReadAt(file.Fd(), bytes->data(), bytes->size(), offset)) {
        return Fail(why, "record " + std::to_string(first + count - 1) + " of the log " + m_path +
                             " cannot be read");
    }
    return true;
}

std::string StationLogFile::BaseName() const
{
    const std::size_t slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

}  // namespace quorvant::mqtt
