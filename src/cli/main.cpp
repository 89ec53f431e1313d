#include <iostream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"

namespace {

using namespace quorvant::cli;

const OptionNames* OptionsOf(const std::string& command)
{
    const CliCommand* found = FindCommand(command);
    return found != nullptr ? &found->options : nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    CliOptions options;
    std::string error;
    if (!ParseCommandLine(args, OptionsOf, options, error)) {
        std::cerr << "quorvant-cli: " << error << "\n";
        return kExitUsage;
    }
    try {
        return FindCommand(options.command)->run(options, std::cout, std::cerr);
    } catch (const std::exception& failure) {
        std::cerr << "quorvant-cli: " << failure.what() << "\n";
        return kExitFailed;
    }
}
