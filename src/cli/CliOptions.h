#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvant::cli {

// Exit statuses of quorvant-cli; other tools rely on them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitLoadFailed = 2;
inline constexpr int kExitFailed = 3;  // anything else that went wrong

// One command line, parsed. Every command reads the fields it knows; the parser has already
// refused options that the command does not take.
struct CliOptions {
    std::string command;
    std::vector<std::string> arguments;  // positional, after the command
    bool json = false;
    std::optional<std::uint32_t> from;  // seconds since log start
    std::optional<std::uint32_t> to;
    std::vector<double> percentiles;  // N of each requested LN
};

// Options a command accepts, by name ("--json", "--from", ...).
using OptionNames = std::vector<std::string>;

// Parses argv[1..]: the command first, then its arguments and options in any order. `accepted`
// tells which options the named command takes (nullptr: unknown command). On false `error`
// holds a one-line reason.
bool ParseCommandLine(const std::vector<std::string>& args,
                      const OptionNames* (*acceptedFor)(const std::string& command),
                      CliOptions& options, std::string& error);

}  // namespace quorvant::cli
