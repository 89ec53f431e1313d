#pragma once

#include <string>
#include <vector>

namespace quorvant::cli {

struct OptionHelp {
    std::string option;  // "--from S"
    std::string meaning;
};

struct ExitHelp {
    int code;
    const char* meaning;
};

// What `quorvant-cli help COMMAND` says beyond the command's usage line and summary.
struct CommandHelp {
    std::string name;
    std::vector<OptionHelp> options;
    std::vector<ExitHelp> exits;
    std::string example;
};

// Null for a name that is no command.
const CommandHelp* FindCommandHelp(const std::string& name);

// Every status some command can end with, with the commands it belongs to where not all.
const std::vector<ExitHelp>& AllExitStatuses();

}  // namespace quorvant::cli
