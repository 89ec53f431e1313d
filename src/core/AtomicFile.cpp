#include "core/AtomicFile.h"

#include <fcntl.h>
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
    return (path.parent_path() / name).string();
}

}  // namespace

AtomicFile::~AtomicFile()
{
    Discard();
}

bool AtomicFile::Begin(const std::string& target, std::FILE* modeOf)
{
    Discard();
    m_target = target;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_temporary = TemporaryName(target, attempt);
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
        fchmod(fd, existing.st_mode & 07777);
    }
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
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
    if (m_file == nullptr || std::fflush(m_file) != 0 || (durable && fsync(fileno(m_file)) != 0) ||
        std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        Discard();
        return nullptr;
    }
    m_temporary.clear();
    if (durable) {
        SyncFolderOf(m_target);
    }
    std::FILE* file = m_file;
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
