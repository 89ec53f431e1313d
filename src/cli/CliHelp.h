#pragma once

#include <ostream>
#include <string>

namespace quorvant::cli {

// `quorvant-cli --help`: every command with its options and what it does, the exit statuses and
// the environment. The manual page is generated from this text at build time, so the two agree.
void PrintHelp(std::ostream& out);

// `quorvant-cli help COMMAND` and `quorvant-cli COMMAND --help`: the usage line, every option,
// the exit statuses and an example. False when there is no such command.
bool PrintCommandHelp(const std::string& name, std::ostream& out);

// `quorvant-cli --version`: the program name and release, then the copyright line.
void PrintVersion(std::ostream& out);

}  // namespace quorvant::cli
