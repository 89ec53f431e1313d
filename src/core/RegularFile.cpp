/*
 * Tests whether a path names a regular file and reads whole files into memory under a size limit.
 * The three public readers share one helper, which opens the file first and then checks type,
 * permissions and size on the open descriptor. Failures come back as false, with the reason in
 * `error`.
 */
#include "core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvant {

bool IsRegularFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsRegularOrMissing(const std::string& path)
{
    struct stat status {};
    // Any failure of stat gives true, not only a file that is missing.
    return ::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

namespace {

bool ReadFile(const std::string& path, std::size_t maxBytes, bool mustBePrivate, std::string& bytes,
              std::string& error)
{
    // Non-blocking, so that opening a FIFO with no writer does not wait; checked on the open
    // file, so that what is read is what was checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0;
    if (!ok) {
        error = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        error = "is not a regular file";
        ok = false;
    } else if (mustBePrivate && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        error = "is open to other users; chmod 600 it";
        ok = false;
    } else if (static_cast<std::size_t>(status.st_size) > maxBytes) {
        error = "is larger than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    // A failed open has already returned and left `bytes` alone; from here on the caller's old
    // content is gone, even when a check failed.
    bytes.clear();
    if (ok) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));  // one allocation, no copies
    }
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before it delivered data, so it is simply repeated.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = std::strerror(errno);
            ok = false;
        } else if (got == 0) {
            // The limit is tested again before each append, because the size from fstat may be out
            // of date. With a limit of 10 and 8 bytes held, a read of 3 fails and `bytes` keeps
            // the 8.
            break;
        } else if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            error = "is larger than " + std::to_string(maxBytes) + " bytes";  // it grew
            ok = false;
        } else {
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                     std::string& error)
{
    return ReadFile(path, maxBytes, false, bytes, error);
}

bool ReadPrivateFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                     std::string& error)
{
    return ReadFile(path, maxBytes, true, bytes, error);
}

bool ReadPrivateLine(const std::string& path, std::size_t maxBytes, std::string& line,
                     std::string& error)
{
    std::string bytes;
    if (!ReadPrivateFile(path, maxBytes, bytes, error)) {
        return false;
    }
    // Without a newline find gives npos and substr takes everything. "abc\r\nrest" yields "abc";
    // an empty file yields an empty line and still true. The size limit covers the whole file, not
    // just this line.
    line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

}  // namespace quorvant
