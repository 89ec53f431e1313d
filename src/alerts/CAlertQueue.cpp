/*
 * Keeps each pending alert as one file whose name is a zero-padded number, so the folder itself is
 * the queue and nothing has to be rebuilt after a restart. Open must succeed first, as it sets the
 * folder and finds the next free number. Enqueue then adds at the high end, while Oldest reads
 * from the low end and leaves the file in place until Remove is called for it. One lock, held
 * through each public call, keeps the folder and the next number in step.
 */
#include "alerts/CAlertQueue.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/AtomicFile.h"
#include "core/RegularFile.h"

namespace quorvant {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSuffix = ".alert";
// An alert body is a few hundred bytes; a larger file in the folder is none of ours.
constexpr std::size_t kMaxAlertBytes = 64 * 1024;
// Sequence numbers are written with leading zeros so that names sort in order.
constexpr int kSequenceDigits = 16;

// Only a name of exactly sixteen digits plus the suffix counts: "0000000000000012.alert" gives 12,
// "12.alert" nothing. Sixteen digits fit in 64 bits, so the conversion cannot overflow.
std::optional<std::uint64_t> SequenceOf(const fs::path& file)
{
    const std::string stem = file.stem().string();
    if (file.extension() != kSuffix || stem.size() != kSequenceDigits ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoull(stem);
}

std::vector<fs::path> AlertFiles(const std::string& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that cannot be opened gives an empty list here, not an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (SequenceOf(entry.path())) {
            files.push_back(entry.path());
        }
    }
    // The names are all of one length, so sorting them as text also sorts them by number.
    std::sort(files.begin(), files.end());
    return files;
}

std::string NameOf(std::uint64_t sequence)
{
    char name[32];
    std::snprintf(name, sizeof name, "%0*llu%s", kSequenceDigits,
                  static_cast<unsigned long long>(sequence), kSuffix);
    return name;
}

// Creates the folder and any missing folders above it, each private to its owner (alerts name
// the station and its logs).
bool MakePrivateFolders(const fs::path& folder, std::string& error)
{
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        // EEXIST is also what a plain file in the way gives, which is why Open checks for a folder
        // afterwards. Folders that exist already keep their mode.
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            error = made.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

bool CAlertQueue::Open(const std::string& folder, std::string& error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!MakePrivateFolders(folder, error)) {
        return false;
    }
    std::error_code status;
    if (!fs::is_directory(folder, status)) {
        error = folder + ": is not a folder";
        return false;
    }
    m_folder = folder;
    m_next = NextSequence();
    return true;
}

// The caller holds the lock. Counts on from the highest number left: with 3 and 7 on disk the next
// is 8, so gaps are not refilled and order holds.
std::uint64_t CAlertQueue::NextSequence() const
{
    const std::vector<fs::path> files = AlertFiles(m_folder);
    return files.empty() ? 1 : *SequenceOf(files.back()) + 1;
}

bool CAlertQueue::Enqueue(const std::string& body, std::string& error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const std::string path = (fs::path(m_folder) / NameOf(m_next)).string();
    AtomicFile file;
    std::FILE* written = nullptr;
    if (!file.Begin(path, nullptr) || !file.Write(body.data(), body.size()) ||
        (written = file.Commit(true)) == nullptr) {
        error = path + ": the alert could not be stored: " + std::strerror(errno);
        return false;
    }
    std::fclose(written);
    // Reached only once the file is stored; after a failure the same number is tried again.
    ++m_next;
    return true;
}

std::optional<CAlertQueue::Item> CAlertQueue::Oldest() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (const fs::path& file : AlertFiles(m_folder)) {
        Item item{file.filename().string(), {}};
        std::string ignored;
        // A file that cannot be read is passed over, so it does not block the alerts behind it. It
        // stays in the folder and Size still counts it.
        if (ReadRegularFile(file.string(), kMaxAlertBytes, item.body, ignored)) {
            return item;
        }
    }
    return std::nullopt;
}

bool CAlertQueue::Remove(const Item& item)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::error_code error;
    const std::string path = (fs::path(m_folder) / item.name).string();
    // False also when the file was gone already; the folder is synced only after a removal.
    return fs::remove(path, error) && SyncFolderOf(path);
}

std::size_t CAlertQueue::Size() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return AlertFiles(m_folder).size();
}

}  // namespace quorvant
