/*
 * Builds the name for a new log file so that it does not land on one that exists.
 * ComposeLogFileName takes the name in force or rebuilds it from the base name, asks the caller's
 * check whether it is taken, and only then turns to NumberedName. Nothing is created here, so a
 * name is free only as of that check. When the answer is false, `result` keeps its old value.
 */
#include "monitor/LogFileName.h"

#include <cctype>
#include <cstdio>

namespace quorvant {

namespace {

constexpr std::uint32_t kAppendEvent = 1u << 0;
constexpr std::uint32_t kAppendDate = 1u << 1;
constexpr int kGuidelineSpInfo = 3;

bool EndsWithIgnoringCase(const std::string& text, std::string_view suffix)
{
    if (text.size() < suffix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[text.size() - suffix.size() + i]);
        const auto b = static_cast<unsigned char>(suffix[i]);
        if (std::tolower(a) != std::tolower(b)) {
            return false;
        }
    }
    return true;
}

// A dot before the last separator belongs to a folder, so "logs.d/run" comes back whole.
std::string WithoutExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t separator = path.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return path;
    }
    return path.substr(0, dot);
}

// A number already in brackets is replaced, not added to: with "a(1).leq" taken the stem becomes
// "a", and the search goes on to "a(2).leq" instead of "a(1)(1).leq".
bool NumberedName(const std::string& taken, const FileExistsCheck& exists, std::string& result)
{
    std::string stem = WithoutExtension(taken);
    const std::size_t open = stem.find_last_of('(');
    if (!stem.empty() && stem.back() == ')' && open != std::string::npos) {
        stem.resize(open);
    }
    for (int number = 1; number > 0; ++number) {
        std::string candidate = stem + "(" + std::to_string(number) + ").leq";
        if (candidate.size() > kLongestLogFileName) {
            return false;
        }
        if (!exists(candidate)) {
            result = std::move(candidate);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string SafeFileNamePart(std::string_view text)
{
    static constexpr std::string_view kRefused = "/\\:*?\"<>|";
    std::string safe(text);
    for (char& c : safe) {
        // Without the cast, bytes above 0x7f would be negative where char is signed and count as
        // control characters; this way UTF-8 letters pass unchanged.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f ||
            kRefused.find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return safe;
}

std::string LogNameDate(int guideline, int year, int month, int day)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    if (guideline == kGuidelineSpInfo) {
        std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(year),
                      static_cast<unsigned>(month), static_cast<unsigned>(day));
    } else {
        // A month outside 1..12 gives "Jan" instead of an index beyond the table.
        const int index = month >= 1 && month <= 12 ? month - 1 : 0;
        std::snprintf(text, sizeof text, "%s %u %u", kMonths[index], static_cast<unsigned>(day),
                      static_cast<unsigned>(year));
    }
    return text;
}

bool ComposeLogFileName(const LogNameParts& parts, const FileExistsCheck& exists,
                        std::string& result)
{
    std::string name = parts.currentName;
    if ((parts.nameFlags & (kAppendEvent | kAppendDate)) != 0) {
        name = parts.baseName;
        // The ending comes off first so that the additions precede it: "Site.LEQ" with event
        // "Test" becomes "Site - Test.leq".
        if (EndsWithIgnoringCase(name, ".leq")) {
            name.resize(name.size() - 4);
        }
        if ((parts.nameFlags & kAppendEvent) != 0) {
            name += " - " + SafeFileNamePart(parts.event);
        }
        if ((parts.nameFlags & kAppendDate) != 0) {
            name += " - " + LogNameDate(parts.guideline, parts.year, parts.month, parts.day);
        }
        name += ".leq";
        // At 256 characters there is still room for "(1)", which makes exactly 259; "(10)" would
        // be refused.
        if (name.size() > kLongestComposedName) {
            return false;
        }
    }
    // An empty name is passed on as it is, without asking the check.
    if (name.empty() || !exists(name)) {
        result = std::move(name);
        return true;
    }
    return NumberedName(name, exists, result);
}

}  // namespace quorvant
