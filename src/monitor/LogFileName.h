#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorvant {

// What the name of a new log file is made of.
struct LogNameParts {
    std::string baseName;     // chosen in the Start Logging dialog
    std::string currentName;  // the name in force when nothing is appended
    std::string event;        // of the log information
    std::uint32_t nameFlags = 0;
    int guideline = 0;
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;
};

// Longest name the settings can hold (its field keeps a terminator).
inline constexpr std::size_t kLongestLogFileName = 259;
// Longest name made by appending event and date.
inline constexpr std::size_t kLongestComposedName = 256;

using FileExistsCheck = std::function<bool(const std::string& path)>;

// The event and date appended as asked, then numbered "name(1).leq", "name(2).leq", ... while a
// file of that name exists. False when the name would grow too long.
bool ComposeLogFileName(const LogNameParts& parts, const FileExistsCheck& exists,
                        std::string& result);

// A text that becomes part of a file name: path separators, the characters file systems refuse
// and control characters become "_", so the name stays in its folder and stays valid.
std::string SafeFileNamePart(std::string_view text);

// The date as appended to a name: "2009-02-09" under SP-INFO, "Feb 9 2009" otherwise.
std::string LogNameDate(int guideline, int year, int month, int day);

}  // namespace quorvant
