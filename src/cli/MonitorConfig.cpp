/*
 * Turns a station's configuration text into the argument list a command line would give.
 * ReadMonitorConfig walks the file line by line and hands each key and value to LineArguments,
 * which tries them on a scratch MonitorOptions and appends only their text. The real options are
 * filled later, when ParseMonitorOptions parses the merged list, so a value is checked once here,
 * where its line is known, and again there. The first bad line ends the reading, with the
 * arguments of earlier lines still in the vector.
 */
#include "cli/MonitorConfig.h"

#include <map>
#include <sstream>

#include "cli/MonitorOptions.h"
#include "core/RegularFile.h"

namespace quorvant {

namespace {

// A station's file is a screenful; anything far larger is not one.
constexpr std::size_t kLongestConfigFile = 64 * 1024;

std::string Trimmed(const std::string& text)
{
    // "\r" is in the set for files with Windows line ends, since getline takes off only the "\n".
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A value in double quotes keeps its blanks; the quotes are not part of it.
std::string Unquoted(const std::string& value)
{
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool IsFlag(const std::string& option)
{
    MonitorOptions scratch;
    return ApplyMonitorFlag(option, scratch);
}

// One "KEY = VALUE" line as arguments; false with the reason.
bool LineArguments(const std::string& key, const std::string& value,
                   std::vector<std::string>& arguments, std::string& error)
{
    const std::string option = "--" + key;
    if (key == "config") {
        error = "a configuration file cannot name another";
        return false;
    }
    if (IsFlag(option)) {
        if (value != "true" && value != "false") {
            error = "needs true or false, not '" + value + "'";
            return false;
        }
        // "false" adds no argument, the same as leaving the line out.
        if (value == "true") {
            arguments.push_back(option);
        }
        return true;
    }
    if (!IsMonitorValueOption(option)) {
        error = "unknown key";
        return false;
    }
    // A fresh scratch for each line tests the value alone; rules that join several options wait
    // for ParseMonitorOptions.
    MonitorOptions scratch;
    if (!ApplyMonitorValue(option, value, scratch, error)) {
        return false;
    }
    arguments.push_back(option);
    arguments.push_back(value);
    return true;
}

}  // namespace

bool ReadMonitorConfig(const std::string& path, std::vector<std::string>& arguments,
                       std::string& error)
{
    std::string text;
    if (!ReadRegularFile(path, kLongestConfigFile, text, error)) {
        error = path + ": " + error;
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    std::map<std::string, int> seenOn;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string content = Trimmed(line);
        if (content.empty() || content[0] == '#' || content[0] == ';') {
            continue;
        }
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const std::size_t equals = content.find('=');
        // Without an equals sign substr takes the whole line, and the test below must refuse it
        // before equals + 1 is used.
        const std::string key = Trimmed(content.substr(0, equals));
        if (equals == std::string::npos || key.empty()) {
            error = where + "expected KEY = VALUE";
            return false;
        }
        if (const auto earlier = seenOn.find(key); earlier != seenOn.end()) {
            error = where + key + ": given twice (first on line " +
                    std::to_string(earlier->second) + ")";
            return false;
        }
        seenOn[key] = number;
        // Blanks are trimmed before the quotes come off, so place = " Gate 3 " keeps its inner
        // blanks. Only the first equals sign splits the line, so a value may hold more of them.
        if (!LineArguments(key, Unquoted(Trimmed(content.substr(equals + 1))), arguments, error)) {
            error = where + key + ": " + error;
            return false;
        }
    }
    return true;
}

}  // namespace quorvant
