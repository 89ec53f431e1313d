/*
 * Parses the command line of the commands in the first table into CliOptions. The command name
 * comes first and decides which options are accepted; after it, options and positional arguments
 * may be mixed. Parsing stops at the first error, with the fields read so far left in `options`.
 */
#include "cli/CliOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvant::cli {

namespace {

// The whole text must be digits that fit 32 bits: "90s" stops at the s and is refused, as are
// "-5", "+5", "1.5" and 4294967296.
bool ParseSeconds(const std::string& text, std::uint32_t& value)
{
    const char* end = text.data() + text.size();
    const auto [last, status] = std::from_chars(text.data(), end, value);
    return status == std::errc() && last == end && !text.empty();
}

bool ParsePercent(const std::string& text, double& value)
{
    std::size_t used = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    // stod stops quietly at the first odd character, so "10%" uses 2 of 3 characters and is
    // refused. It also accepts "nan" and "inf", which isfinite rules out.
    return used == text.size() && std::isfinite(value) && value >= 0.0 && value <= 100.0;
}

// Applies one option that takes a value; false with a reason when the value is malformed.
bool ApplyValue(const std::string& name, const std::string& value, CliOptions& options,
                std::string& error)
{
    if (name == "--from" || name == "--to") {
        std::uint32_t seconds = 0;
        if (!ParseSeconds(value, seconds)) {
            error = name + " needs whole seconds since the log start, not '" + value + "'";
            return false;
        }
        (name == "--from" ? options.from : options.to) = seconds;
        return true;
    }
    double percent = 0.0;
    if (!ParsePercent(value, percent)) {
        error = "--percentile needs a number from 0 to 100, not '" + value + "'";
        return false;
    }
    // Percentiles add up in the order given, while a repeated --from or --to replaces the earlier
    // one.
    options.percentiles.push_back(percent);
    return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args,
                      const OptionNames* (*acceptedFor)(const std::string& command),
                      CliOptions& options, std::string& error)
{
    options = CliOptions{};
    if (args.empty()) {
        error = "no command given";
        return false;
    }
    options.command = args[0];
    const OptionNames* accepted = acceptedFor(options.command);
    if (accepted == nullptr) {
        error = "unknown command '" + options.command + "'";
        return false;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only a leading "--" makes an option; "-x" is kept as a positional argument.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            options.arguments.push_back(arg);
            continue;
        }
        if (std::find(accepted->begin(), accepted->end(), arg) == accepted->end()) {
            error = "unknown option '" + arg + "'";
            return false;
        }
        if (arg == "--json") {
            options.json = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        // The next word is taken as the value whatever it looks like: "--from --json" fails
        // because "--json" is not a number of seconds.
        if (!ApplyValue(arg, args[++i], options, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace quorvant::cli
