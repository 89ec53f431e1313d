#pragma once

#include <charconv>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/UsageError.h"

namespace quorvant::cli {

// The whole text as one number of the given type; nothing else may follow it.
template <class Number>
bool ParseNumber(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// "START:END" in seconds since log start, with 0 <= START < END.
inline bool ParseZoomSpan(const std::string& text, double& start, double& end)
{
    const std::size_t colon = text.find(':');
    return colon != std::string::npos && ParseNumber(text.substr(0, colon), start) &&
           ParseNumber(text.substr(colon + 1), end) && std::isfinite(start) && std::isfinite(end) &&
           start >= 0.0 && start < end;
}

// How a command reads "IN OUT [options]": which options take a value, what to do with a value
// option and with a flag (false with the reason in `error`, or false from `flag` when unknown).
struct TwoPathGrammar {
    std::function<bool(const std::string& name)> takesValue;
    std::function<bool(const std::string& name, const std::string& value, std::string& error)>
        value;
    std::function<bool(const std::string& name)> flag;
    std::string usage;  // the error when there are not exactly two paths
};

inline bool ParseTwoPathArguments(const std::vector<std::string>& arguments,
                                  const TwoPathGrammar& grammar, std::string& input,
                                  std::string& output, std::string& error)
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (grammar.takesValue(argument)) {
            if (i + 1 == arguments.size()) {
                error = argument + " needs a value";
                return false;
            }
            if (!grammar.value(argument, arguments[++i], error)) {
                return false;
            }
        } else if (argument.rfind("--", 0) == 0) {
            if (!grammar.flag(argument)) {
                error = "unknown option '" + argument + "'";
                return false;
            }
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.size() != 2) {
        error = grammar.usage;
        return false;
    }
    input = paths[0];
    output = paths[1];
    return true;
}

// The two-path grammar of a command whose options fill `Options` (with `input` and `output`)
// through free functions; `flag` may be null for a command without flags.
template <class Options>
bool ParseTwoPathOptions(const std::vector<std::string>& arguments, Options& options,
                         std::string& error, bool (*takesValue)(const std::string&),
                         bool (*value)(const std::string&, const std::string&, Options&,
                                       std::string&),
                         bool (*flag)(const std::string&, Options&), const std::string& usage)
{
    const TwoPathGrammar grammar{
        takesValue,
        [&](const std::string& name, const std::string& text, std::string& reason) {
            return value(name, text, options, reason);
        },
        [&](const std::string& name) { return flag != nullptr && flag(name, options); }, usage};
    return ParseTwoPathArguments(arguments, grammar, options.input, options.output, error);
}

// Parses the arguments of `command` and runs it; a parse failure prints its reason as every
// usage error does and gives `usageStatus`.
template <class Options>
int ParseAndRun(const std::string& command, const std::vector<std::string>& arguments,
                std::ostream& errors,
                bool (*parse)(const std::vector<std::string>&, Options&, std::string&),
                int (*run)(const Options&, std::ostream&), int usageStatus)
{
    Options options;
    std::string error;
    if (!parse(arguments, options, error)) {
        PrintUsageError(errors, command, error);
        return usageStatus;
    }
    return run(options, errors);
}

// How a command reads "--flag" and "--name VALUE" arguments in any order.
struct NamedOptionGrammar {
    std::function<bool(const std::string& name)> flag;        // takes a flag; false: not one
    std::function<bool(const std::string& name)> takesValue;  // the known value options
    std::function<bool(const std::string& name, const std::string& value)> value;  // false: bad
};

// False with a one-line reason in `error`; `given` lists the value options that were given.
inline bool ParseNamedOptions(const std::vector<std::string>& arguments,
                              const NamedOptionGrammar& grammar, std::vector<std::string>& given,
                              std::string& error)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (grammar.flag(name)) {
            continue;
        }
        if (!grammar.takesValue(name)) {
            error = "unknown option '" + name + "'";
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = name + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        if (!grammar.value(name, value)) {
            error = "invalid value '" + value + "' for " + name;
            return false;
        }
        given.push_back(name);
    }
    return true;
}

inline bool WasGiven(const std::vector<std::string>& given, const std::string& name)
{
    for (const std::string& one : given) {
        if (one == name) {
            return true;
        }
    }
    return false;
}

}  // namespace quorvant::cli
