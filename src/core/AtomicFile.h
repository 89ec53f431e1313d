#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace quorvant {

// A file written beside its target under a temporary name and renamed over the target once
// complete, so that readers (and a crash) only ever see the old or the new file in full.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file in the target's folder. `modeOf` names a file whose permission
    // bits the new file takes over; without one the new file gets the usual 0666 less umask.
    bool Begin(const std::string& target, std::FILE* modeOf);
    bool Write(const void* bytes, std::size_t size);
    // Flushes (and with `durable` syncs the data and the folder), then renames over the target.
    // Hands the open stream, positioned at the end of the new file, to the caller.
    std::FILE* Commit(bool durable);

private:
    void Discard();

    std::string m_target;
    std::string m_temporary;
    std::FILE* m_file = nullptr;
};

// Removes the temporary files that writers killed mid-way left in `folder` (their process is
// gone); a live writer's are kept. Done by every new AtomicFile in its folder.
void RemoveStaleTemporaries(const std::string& folder);

// Makes a rename or a new name in `path`'s folder durable.
bool SyncFolderOf(const std::string& path);

// Writes `bytes` as the whole new content of `path` through a temporary file beside it: on any
// failure (a full disk) the previous file stays as it was and the temporary one is removed.
// Every output of the tools (plots, exports, reports) goes through here.
bool ReplaceFileContents(const std::string& path, const void* bytes, std::size_t size);

// Whether a file can be written in `path`'s place (its folder exists and takes new files);
// when not, `reason` says why, for the user.
bool CanReplaceFile(const std::string& path, std::string& reason);

}  // namespace quorvant
