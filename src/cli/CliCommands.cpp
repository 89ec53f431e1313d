/*
 * Holds the two tables that define the subcommands, and the lookups by name. Commands in the first
 * table share the parser in CliOptions.cpp, which checks their options against the row's list;
 * those in the second receive their raw arguments. RunCommandLine looks here to choose what to
 * run, and the help texts print the usage lines and summaries from the same rows, so a row's
 * wording and position show up in the help.
 */
#include "cli/CliCommands.h"

#include "cli/AlarmOptions.h"
#include "cli/EvaluateCommand.h"
#include "cli/ExportCommand.h"
#include "cli/FleetOptions.h"
#include "cli/MailOptions.h"
#include "cli/MqttOptions.h"

namespace quorvant::cli {

const std::vector<CliCommand>& AllCommands()
{
    // The names listed here are what ParseCommandLine accepts for the command. Listing a new name
    // is not enough: ApplyValue there treats a value option other than --from and --to as a
    // percentile, so it needs a branch as well.
    static const std::vector<CliCommand> commands = {
        {"info",
         {"--json"},
         "info FILE.leq [--json]",
         RunInfo,
         "the log's header, information and extremes"},
        {"dump", {}, "dump FILE.leq", RunDump, "every record as CSV"},
        {"stats",
         {"--from", "--to", "--percentile", "--json"},
         "stats FILE.leq [--from S --to S] [--percentile N]... [--json]",
         RunStats,
         "Leq, highest level and peak, percentile levels LN"},
        {"coverage",
         {"--from", "--to", "--json"},
         "coverage FILE.leq [--from S --to S] [--json]",
         RunCoverage,
         "measured time against the span, gaps, overload seconds"},
    };
    return commands;
}

// The match is exact and case-sensitive. The pointer stays valid for the rest of the run because
// the table is a static that is not changed after it is built.
const CliCommand* FindCommand(const std::string& name)
{
    for (const CliCommand& command : AllCommands()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

const std::vector<CliOwnParserCommand>& OwnParserCommands()
{
    // A null `run` sends the command to the tools program through RunCommandLine's `runTool`;
    // export and evaluate have code here. The monitor row turns kMailUsage into a std::string
    // first because two character pointers can't be joined with +.
    static const std::vector<CliOwnParserCommand> commands = {
        {"export",
         "export IN.leq OUT.txt [--tab] [--interval SECONDS] [--zoom START:END] [--whole-log] "
         "[--weather] [--fahrenheit] [--comment-file PATH] [--coverage]",
         RunExport, "text export for the log's guideline (Windows-1252, CR LF)"},
        {"monitor",
         "monitor --device HOST[:PORT] [--community WORD] --out FILE.leq [--rate MS] "
         "[--interval 1|10] [--duration SECONDS] [--event TEXT] [--place TEXT] "
         "[--guideline generic|british|british-industrial|sp-info] [--period SECONDS] "
         "[--restart-hours H] [--weather] [--quiet] [--seal-key FILE] [--config FILE] "
         "[--serve ADDR:PORT [--serve-token-file PATH] [--serve-cert PATH --serve-key PATH]] " +
             std::string(kMailUsage) + " " + kAlarmUsage + " " + kMqttUsage,
         nullptr, "logs from the device without a window, one line per closed interval"},
        {"fleet", kFleetUsage, nullptr,
         "archives the records of every station publishing to the broker, until SIGINT or "
         "SIGTERM"},
        {"evaluate", "evaluate FILE.leq --profile NAME|PATH [--json]", RunEvaluate,
         "the log against a profile of limits: highest values, exceedances, episodes"},
        {"verify", "verify FILE.leq [--key FILE.pub|--fingerprint F] [--json]", nullptr,
         "checks the log against its seal: intact, altered (where) or unsealed"},
        {"mail-test", "mail-test " + std::string(kSmtpServerUsage), nullptr,
         "tries the SMTP server as the e-mail settings' test does, without sending"},
        {"calibrate",
         "calibrate --device HOST[:PORT] [--community WORD] --level DB [--frequency HZ] "
         "[--dry-run]",
         nullptr, "field-calibrates the microphone against an acoustic calibrator"},
        {"plot",
         "plot IN.leq OUT.png [--width W] [--height H] [--zoom START:END] [--percentile N]... "
         "[--curves max,min,ave,peak,session,period,rolling,zoomed]",
         nullptr, "the log graph as the program draws it, into a PNG (no display needed)"},
        {"report",
         "report IN.leq OUT.pdf [--zoom START:END] [--whole-log] [--comment-file PATH] "
         "[--page a4|letter] [--landscape] [--fahrenheit] [--percentile N]... [--curves LIST] "
         "[--profile NAME|PATH]",
         nullptr, "the printed page of the log's guideline as a PDF (no display needed)"},
    };
    return commands;
}

// Searches only the second table. A caller that wants to know whether a name is a command at all
// must ask FindCommand too, as IsCommand in CliMain.cpp does.
const CliOwnParserCommand* FindOwnParserCommand(const std::string& name)
{
    for (const CliOwnParserCommand& command : OwnParserCommands()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// Fits RunExportCommand to the signature the table needs. The export goes to the file named in the
// arguments, so `out` is not used.
int RunExport(const std::vector<std::string>& arguments, std::ostream& /*out*/, std::ostream& err)
{
    return RunExportCommand(arguments, err);
}

}  // namespace quorvant::cli
