#include "cli/CliCommands.h"

namespace quorvant::cli {

const std::vector<CliCommand>& AllCommands()
{
    static const std::vector<CliCommand> commands = {
        {"info", {"--json"}, "info FILE.leq [--json]", RunInfo},
        {"dump", {}, "dump FILE.leq", RunDump},
        {"stats",
         {"--from", "--to", "--percentile", "--json"},
         "stats FILE.leq [--from S --to S] [--percentile N]... [--json]",
         RunStats},
    };
    return commands;
}

const CliCommand* FindCommand(const std::string& name)
{
    for (const CliCommand& command : AllCommands()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace quorvant::cli
