#include "cli/CliMain.h"

#include <iostream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliHelp.h"

namespace quorvant::cli {

namespace {

void PrintUsage(std::ostream& err)
{
    err << "usage:\n";
    for (const CliCommand& command : AllCommands()) {
        err << "  quorvant-cli " << command.usage << "\n";
    }
    for (const CliOwnParserCommand& command : OwnParserCommands()) {
        err << "  quorvant-cli " << command.usage << "\n";
    }
}

const OptionNames* OptionsOf(const std::string& command)
{
    const CliCommand* found = FindCommand(command);
    return found != nullptr ? &found->options : nullptr;
}

// A command that throws has failed: one line on stderr, never a crash.
template <class Command>
int ReportingFailure(const Command& command)
{
    try {
        return command();
    } catch (const std::exception& failure) {
        std::cerr << "quorvant-cli: " << failure.what() << "\n";
        return kExitFailed;
    }
}

}  // namespace

int RunCommandLine(int argc, char** argv, ToolCommandRunner runTool)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        PrintHelp(std::cout);
        return kExitOk;
    }
    if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
        PrintVersion(std::cout);
        return kExitOk;
    }
    if (!args.empty()) {
        if (const CliOwnParserCommand* command = FindOwnParserCommand(args.front())) {
            return ReportingFailure([&] {
                return command->run != nullptr
                           ? command->run({args.begin() + 1, args.end()}, std::cout, std::cerr)
                           : runTool(argc, argv);
            });
        }
    }
    CliOptions options;
    std::string error;
    if (!ParseCommandLine(args, OptionsOf, options, error)) {
        std::cerr << "quorvant-cli: " << error << "\n";
        if (args.empty()) {
            PrintUsage(std::cerr);
            std::cerr << "Try 'quorvant-cli --help' for more.\n";
        }
        return kExitUsage;
    }
    return ReportingFailure(
        [&] { return FindCommand(options.command)->run(options, std::cout, std::cerr); });
}

}  // namespace quorvant::cli
