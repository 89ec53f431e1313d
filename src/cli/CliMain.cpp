/*
 * Takes the command line from argv to an exit status. Help is answered first, then the version,
 * then the commands that parse their own arguments, then an unknown name is refused; only what
 * remains goes through the shared parser. That order matters, because the shared parser knows just
 * the first command table and would refuse the others. Both kinds of command run inside
 * ReportingFailure.
 */
#include "cli/CliMain.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliHelp.h"
#include "cli/UsageError.h"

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

// Handed to ParseCommandLine as its lookup; null means that the name is not in the first table.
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

bool IsHelpFlag(const std::string& argument)
{
    return argument == "--help" || argument == "-h";
}

bool IsCommand(const std::string& name)
{
    return FindCommand(name) != nullptr || FindOwnParserCommand(name) != nullptr;
}

void PrintUnknownCommand(const std::string& name)
{
    std::cerr << "quorvant-cli: " << name << ": unknown command\n"
              << "Try 'quorvant-cli help' for the commands.\n";
}

// "help", "help COMMAND" and "COMMAND ... --help"; false when the line asks for no help.
bool AnswerHelp(const std::vector<std::string>& args, int& status)
{
    // Set first because plain help is a success; only the wrong uses of help below change it.
    status = kExitOk;
    if (args.size() == 1 && (IsHelpFlag(args[0]) || args[0] == "help")) {
        PrintHelp(std::cout);
        return true;
    }
    if (!args.empty() && args[0] == "help") {
        if (args.size() != 2) {
            std::cerr << "quorvant-cli: help: takes one command name\n"
                      << "Try 'quorvant-cli help' for the commands.\n";
            status = kExitUsage;
        } else if (!PrintCommandHelp(args[1], std::cout)) {
            PrintUnknownCommand(args[1]);
            status = kExitUsage;
        }
        return true;
    }
    // The flag counts anywhere after the command, so "export a.leq b.txt --help" prints help and
    // exports nothing. An unknown command is left for RunCommandLine to refuse.
    if (args.size() >= 2 && IsCommand(args[0]) &&
        std::any_of(args.begin() + 1, args.end(), IsHelpFlag)) {
        PrintCommandHelp(args[0], std::cout);
        return true;
    }
    return false;
}

}  // namespace

int RunCommandLine(int argc, char** argv, ToolCommandRunner runTool)
{
    // Skips the program name, so argc must be at least 1.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (int status = kExitOk; AnswerHelp(args, status)) {
        return status;
    }
    if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
        PrintVersion(std::cout);
        return kExitOk;
    }
    if (!args.empty()) {
        if (const CliOwnParserCommand* command = FindOwnParserCommand(args.front())) {
            return ReportingFailure([&] {
                // Code from the table gets the arguments after the command name; `runTool` gets
                // the untouched argc and argv, program name included.
                return command->run != nullptr
                           ? command->run({args.begin() + 1, args.end()}, std::cout, std::cerr)
                           : runTool(argc, argv);
            });
        }
    }
    if (!args.empty() && !IsCommand(args.front())) {
        PrintUnknownCommand(args.front());
        return kExitUsage;
    }
    CliOptions options;
    std::string error;
    if (!ParseCommandLine(args, OptionsOf, options, error)) {
        // An empty line gets the usage of all commands; with a command given, the message is about
        // that command alone.
        if (args.empty()) {
            std::cerr << "quorvant-cli: " << error << "\n";
            PrintUsage(std::cerr);
            std::cerr << "Try 'quorvant-cli --help' for more.\n";
        } else {
            PrintUsageError(std::cerr, args.front(), error);
        }
        return kExitUsage;
    }
    // FindCommand can't return null here: the parser has just found options.command in the same
    // table.
    return ReportingFailure(
        [&] { return FindCommand(options.command)->run(options, std::cout, std::cerr); });
}

}  // namespace quorvant::cli
