#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvant::cli {

// A command as the shells complete it: its name, what it does and its options, taken from the
// tables --help prints, so that completion and help cannot disagree.
struct CompletedOption {
    std::string name;      // "--from"
    std::string argument;  // "S", empty for a flag
    std::string meaning;
};

struct CompletedCommand {
    std::string name;
    std::string summary;
    std::vector<CompletedOption> options;
};

std::vector<CompletedCommand> CompletedCommands();

// The completion files the package installs for bash and zsh.
void WriteBashCompletion(std::ostream& out);
void WriteZshCompletion(std::ostream& out);

}  // namespace quorvant::cli
