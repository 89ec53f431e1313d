/*
 * Writes the help and version texts. The general help walks both command tables, so a new row
 * appears there by itself. The help of one command joins two sources: the usage line and summary
 * from the command tables, and the options, exit statuses and example from CommandHelp.cpp. The
 * small printers at the top keep the columns aligned in both.
 */
#include "cli/CliHelp.h"

#include "cli/CliCommands.h"
#include "cli/CommandHelp.h"
#include "core/ProgramVersion.h"

namespace quorvant::cli {

namespace {

void PrintCommand(std::ostream& out, const std::string& usage, const char* summary)
{
    out << "  " << usage << "\n";
    // A row without a summary keeps the usage line alone, with no blank line under it.
    if (summary != nullptr && *summary != '\0') {
        out << "        " << summary << "\n";
    }
}

// The usage line and summary of a command from whichever table holds it.
bool FindUsage(const std::string& name, std::string& usage, std::string& summary)
{
    if (const CliCommand* command = FindCommand(name)) {
        usage = command->usage;
        summary = command->summary;
        return true;
    }
    if (const CliOwnParserCommand* command = FindOwnParserCommand(name)) {
        usage = command->usage;
        summary = command->summary;
        return true;
    }
    return false;
}

// Meanings start at column 28. "--json" takes 2 + 6 characters and gets 20 spaces;
// "--webhook-secret-file PATH" takes 2 + 26, which leaves no gap, so its meaning moves to the next
// line. The test also keeps the unsigned subtraction from wrapping round.
void PrintOption(std::ostream& out, const std::string& option, const std::string& meaning)
{
    constexpr std::size_t kColumn = 28;
    out << "  " << option;
    if (option.size() + 2 < kColumn) {
        out << std::string(kColumn - option.size() - 2, ' ');
    } else {
        out << "\n" << std::string(kColumn, ' ');
    }
    out << meaning << "\n";
}

void PrintExitStatuses(std::ostream& out, const std::vector<ExitHelp>& statuses)
{
    for (const ExitHelp& status : statuses) {
        // One-digit codes get a leading space so that they line up with two-digit ones such as 10.
        out << "  " << (status.code < 10 ? " " : "") << status.code << "  " << status.meaning
            << "\n";
    }
}

// "the log as CSV" -> "The log as CSV."
std::string Sentence(std::string text)
{
    // Only a to z are changed, whatever the locale; "Leq, highest level" stays as it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text + ".";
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
    // help is answered by AnswerHelp and has no row in either table, so its line is written out
    // here.
    PrintCommand(out, "help [COMMAND]",
                 "this help, or a command's options, exit statuses and example");
    out << "\nOptions:\n"
           "  -h, --help     show this help and exit (after a command: that command's help)\n"
           "  -V, --version  show the version and exit\n"
           "\nExit status:\n";
    PrintExitStatuses(out, AllExitStatuses());
    out << "\nEnvironment:\n"
           "  QUORVANT_SMTP_PASSWORD  the SMTP password for monitor --smtp and mail-test\n"
           "  QUORVANT_MQTT_PASSWORD  the MQTT password for monitor --mqtt and fleet\n"
           "  TZ                      local time of exports and dumps\n";
    out << "\nTimes given as START:END or with --from/--to are seconds from the log's start.\n"
           "'quorvant-cli help COMMAND' explains each option of COMMAND.\n";
}

bool PrintCommandHelp(const std::string& name, std::ostream& out)
{
    std::string usage;
    std::string summary;
    // Both lookups come before the first output, so a false return leaves `out` untouched and the
    // caller can print its own message.
    const CommandHelp* help = FindCommandHelp(name);
    if (help == nullptr || !FindUsage(name, usage, summary)) {
        return false;
    }
    out << "Usage: quorvant-cli " << usage << "\n" << Sentence(summary) << "\n\nOptions:\n";
    for (const OptionHelp& option : help->options) {
        PrintOption(out, option.option, option.meaning);
    }
    // Added here for each command, so the option lists in CommandHelp.cpp leave it out.
    PrintOption(out, "-h, --help", "show this help and exit");
    out << "\nExit status:\n";
    PrintExitStatuses(out, help->exits);
    out << "\nExample:\n  " << help->example << "\n";
    return true;
}

void PrintVersion(std::ostream& out)
{
    out << "quorvant-cli (Quorvant) " << ProgramVersion() << "\n"
        << "Copyright (C) 2026 Velmark.\n";
}

}  // namespace quorvant::cli
