/*
 * Replaces files so that readers see either the old contents or the complete new ones. AtomicFile
 * writes to a temporary file in the target's own folder and renames it over the target on Commit;
 * until then Discard, also run by the destructor, removes it again. The order is Begin, Write as
 * often as needed, then Commit. Temporary names carry the process id, which lets a later Begin
 * clear away what a dead process left behind.
 */
#include "core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace quorvant {

namespace {

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent path, and an empty string cannot be opened as a folder, hence
    // the dot.
    return parent.empty() ? std::string(".") : parent.string();
}

// A name no other writer picks: the process, a counter of this process and the clock. Starting
// with a dot keeps it out of file dialogs for the moment it exists.
std::string TemporaryName(const std::string& target, int attempt)
{
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path(target);
    const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = "." + path.filename().string() + ".tmp" + std::to_string(getpid()) +
                             "-" + std::to_string(counter++) + "-" +
                             std::to_string((clock + attempt) & 0xffffff);
    // Kept in the target's folder because rename cannot cross file systems.
    return (path.parent_path() / name).string();
}

// The process that made a temporary name, when `name` is one: ".<file>.tmp<pid>-<n>-<n>".
bool TemporaryOwner(const std::string& name, pid_t& owner)
{
    // The last mark counts, as the file's own name may contain ".tmp" too. For
    // ".a.leq.tmp1234-0-77" the mark is at 6, the digits before the first dash give 1234, and two
    // dashes with digits after each complete the form.
    const std::size_t mark = name.rfind(".tmp");
    if (name.empty() || name[0] != '.' || mark == std::string::npos || mark == 0) {
        return false;
    }
    unsigned long pid = 0;
    int dashes = 0;
    bool digits = false;
    for (std::size_t i = mark + 4; i < name.size(); ++i) {
        const char c = name[i];
        if (c >= '0' && c <= '9') {
            if (dashes == 0) {
                pid = pid * 10 + static_cast<unsigned long>(c - '0');
            }
            digits = true;
        } else if (c == '-' && digits) {
            ++dashes;
            digits = false;
        } else {
            return false;
        }
    }
    if (dashes != 2 || !digits || pid == 0 || pid > 4194304) {
        return false;
    }
    owner = static_cast<pid_t>(pid);
    return true;
}

bool ProcessGone(pid_t pid)
{
    // Signal 0 sends nothing and only tests for the process. Failing with EPERM means it exists
    // under another user, so only ESRCH counts as gone.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void RemoveStaleTemporaries(const std::string& folder)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        pid_t owner = 0;
        const std::string name = entry->path().filename().string();
        // Name, owner and file type must all agree before anything is deleted, so a live writer's
        // temporary file stays.
        if (TemporaryOwner(name, owner) && ProcessGone(owner) && entry->is_regular_file(error)) {
            std::filesystem::remove(entry->path(), error);
        }
    }
}

AtomicFile::~AtomicFile()
{
    Discard();
}

bool AtomicFile::Begin(const std::string& target, std::FILE* modeOf)
{
    Discard();
    m_target = target;
    RemoveStaleTemporaries(FolderOf(target));
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_temporary = TemporaryName(target, attempt);
        // O_EXCL refuses a name that already exists, and the loop then tries another; any other
        // error would only repeat, so it ends the loop.
        fd = open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        m_temporary.clear();
        return false;
    }
    struct stat existing {};
    if (modeOf != nullptr && fstat(fileno(modeOf), &existing) == 0) {
        // Set explicitly because the mode given to open is reduced by the umask.
        fchmod(fd, existing.st_mode & 07777);
    }
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
        // Without a stream nothing else owns the descriptor, and Discard closes only m_file.
        close(fd);
        Discard();
        return false;
    }
    return true;
}

bool AtomicFile::Write(const void* bytes, std::size_t size)
{
    return m_file != nullptr && std::fwrite(bytes, 1, size, m_file) == size;
}

std::FILE* AtomicFile::Commit(bool durable)
{
    // The order carries the guarantee: stdio's buffer goes to the kernel, with durable on to the
    // disk, and only then does the rename expose the file. Any failure discards the temporary file
    // and leaves the target alone.
    if (m_file == nullptr || std::fflush(m_file) != 0 || (durable && fsync(fileno(m_file)) != 0) ||
        std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        Discard();
        return nullptr;
    }
    m_temporary.clear();
    if (durable) {
        // The rename is an entry in the folder, which needs its own fsync to survive a power loss.
        SyncFolderOf(m_target);
    }
    std::FILE* file = m_file;
    // The open stream now belongs to the caller, who must close it; the destructor no longer will.
    m_file = nullptr;
    return file;
}

void AtomicFile::Discard()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temporary.empty()) {
        std::remove(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool ReplaceFileContents(const std::string& path, const void* bytes, std::size_t size)
{
    AtomicFile file;
    if (!file.Begin(path, nullptr) || !file.Write(bytes, size)) {
        return false;
    }
    std::FILE* written = file.Commit(false);
    return written != nullptr && std::fclose(written) == 0;
}

bool CanReplaceFile(const std::string& path, std::string& reason)
{
    AtomicFile probe;  // its temporary file goes again when it goes out of scope
    if (!probe.Begin(path, nullptr)) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool SyncFolderOf(const std::string& path)
{
    const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

}  // namespace quorvant
