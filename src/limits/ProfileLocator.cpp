/*
 * Finds limit profiles by path, file name or the name they carry inside, and lists the names on
 * offer. ProfileFolders sets the search order, with the user's folder ahead of the shipped ones,
 * and both FindProfile and AvailableProfileNames follow it. Files are read afresh on each call,
 * since nothing is cached.
 */
#include "limits/ProfileLocator.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/RegularFile.h"

namespace quorvant {

namespace {

namespace fs = std::filesystem;

// A profile is a page of rules; anything larger is not one.
constexpr std::size_t kMaxProfileBytes = 1 << 20;

// Changes only ASCII letters, whatever the locale; the bytes of UTF-8 characters pass through, so
// "É" and "é" stay different.
std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

// A relative XDG_DATA_HOME is ignored in favour of HOME. Without either the result is empty, and
// ProfileFolders leaves the user's folder out.
std::string UserDataFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::string(home) + "/.local/share" : std::string();
}

// Puts the path in front of both kinds of error, since the messages themselves name at most a line
// and field.
bool ReadProfileFile(const std::string& path, LimitProfile& profile, std::string& error)
{
    std::string text;
    if (!ReadRegularFile(path, kMaxProfileBytes, text, error)) {
        error = path + ": " + error;
        return false;
    }
    if (!ReadLimitProfile(text, profile, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// "night.JSON" and "rules/night" count as paths, "night" as a name. The size test leaves a bare
// ".json" as a name.
bool LooksLikePath(const std::string& text)
{
    return text.find('/') != std::string::npos ||
           (text.size() > 5 && Lowered(text.substr(text.size() - 5)) == ".json");
}

// A folder that cannot be opened gives an empty list. Directory order is unspecified, so the sort
// is what makes the first match the same on each run.
std::vector<fs::path> JsonFilesIn(const std::string& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".json" && IsRegularFile(entry.path().string())) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<std::string> ProfileFolders()
{
    std::vector<std::string> folders;
    if (const std::string user = UserDataFolder(); !user.empty()) {
        folders.push_back(user + "/Velmark/Quorvant/profiles");
    }
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        // Without the program's own location only the user's folder can be offered.
        return folders;
    }
    // quorvant-cli and the desktop program sit in bin/, the tools program that quorvant-cli
    // hands its commands to in libexec/quorvant/: each finds the shipped profiles from where it is.
    for (const char* relative : {QUORVANT_PROFILES_FROM_BIN, QUORVANT_PROFILES_FROM_LIBEXEC}) {
        // Normalising removes the ".." parts, so that the duplicate check can compare folders as
        // text.
        const std::string folder = (self.parent_path() / relative).lexically_normal().string();
        if (fs::is_directory(folder, error) &&
            std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

// Each folder is searched by file name, then by inner name, before the next folder is tried, so a
// match of either kind in the user's folder hides a shipped one.
bool FindProfile(const std::string& nameOrPath, LimitProfile& profile, std::string& error)
{
    if (LooksLikePath(nameOrPath)) {
        return ReadProfileFile(nameOrPath, profile, error);
    }
    const std::string wanted = Lowered(nameOrPath);
    for (const std::string& folder : ProfileFolders()) {
        for (const fs::path& file : JsonFilesIn(folder)) {
            if (Lowered(file.stem().string()) == wanted) {
                // A matching file name ends the search even if the file does not read, so the user
                // sees its error instead of getting another profile.
                return ReadProfileFile(file.string(), profile, error);
            }
        }
        // Second chance: the name a profile gives itself. A file that does not read is passed
        // over here; asked for by its own name it says what is wrong with it.
        for (const fs::path& file : JsonFilesIn(folder)) {
            // Reading into a separate candidate keeps files that do not match out of the caller's
            // profile.
            LimitProfile candidate;
            std::string ignored;
            if (ReadProfileFile(file.string(), candidate, ignored) &&
                Lowered(candidate.name) == wanted) {
                profile = std::move(candidate);
                return true;
            }
        }
    }
    error = "no profile named \"" + nameOrPath + "\" (looked in the profiles folders of " +
            "the user's data folder and of the program)";
    return false;
}

// Lists inner names, not file names, and leaves out files that do not read or have no name.
std::vector<std::string> AvailableProfileNames()
{
    std::vector<std::string> names;
    std::vector<std::string> seen;  // lowered, as FindProfile compares them
    for (const std::string& folder : ProfileFolders()) {
        for (const fs::path& file : JsonFilesIn(folder)) {
            LimitProfile profile;
            std::string ignored;
            if (!ReadProfileFile(file.string(), profile, ignored) || profile.name.empty()) {
                continue;
            }
            const std::string lowered = Lowered(profile.name);
            // Names that differ only in ASCII case appear once, in the spelling found first.
            if (std::find(seen.begin(), seen.end(), lowered) == seen.end()) {
                seen.push_back(lowered);
                names.push_back(profile.name);
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quorvant
