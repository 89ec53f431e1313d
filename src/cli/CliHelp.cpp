#include "cli/CliHelp.h"

#include "cli/CliCommands.h"
#include "core/ProgramVersion.h"

namespace quorvant::cli {

namespace {

struct ExitStatus {
    int code;
    const char* meaning;
};

// Every status a command can end with; a command uses the ones that fit what it does.
constexpr ExitStatus kExitStatuses[] = {
    {0, "success"},
    {1, "the command line is wrong (the reason is printed)"},
    {2, "a log could not be loaded (the reason is printed)"},
    {3, "the device does not answer, or the command failed for another reason"},
    {4,
     "the output could not be written (\"Failed to export the log!\"), or a log could not be\n"
     "     started or finished"},
};

void PrintCommand(std::ostream& out, const std::string& usage, const char* summary)
{
    out << "  " << usage << "\n";
    if (summary != nullptr && *summary != '\0') {
        out << "        " << summary << "\n";
    }
}

}  // namespace

void PrintHelp(std::ostream& out)
{
    out << "Usage: quorvant-cli COMMAND [ARGUMENTS]...\n"
           "Reads, analyses and exports .leq level logs, and logs from a networked sound-level\n"
           "meter without a window.\n\n"
           "Commands:\n";
    for (const CliCommand& command : AllCommands()) {
        PrintCommand(out, command.usage, command.summary);
    }
    for (const CliOwnParserCommand& command : OwnParserCommands()) {
        PrintCommand(out, command.usage, command.summary);
    }
    out << "\nOptions:\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  show the version and exit\n"
           "\nExit status:\n";
    for (const ExitStatus& status : kExitStatuses) {
        out << "  " << status.code << "  " << status.meaning << "\n";
    }
    out << "\nEnvironment:\n"
           "  QUORVANT_SMTP_PASSWORD  the SMTP password for monitor --smtp and mail-test\n"
           "  TZ                      local time of exports and dumps\n";
    out << "\nTimes given as START:END or with --from/--to are seconds from the log's start.\n";
}

void PrintVersion(std::ostream& out)
{
    out << "quorvant-cli (Quorvant) " << ProgramVersion() << "\n"
        << "Copyright (C) 2026 Velmark.\n";
}

}  // namespace quorvant::cli
