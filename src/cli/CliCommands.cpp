#include "cli/CliCommands.h"

#include "cli/ExportCommand.h"
#include "cli/MonitorCommand.h"
#include "cli/PlotCommand.h"
#include "cli/ReportCommand.h"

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

const std::vector<CliOwnParserCommand>& OwnParserCommands()
{
    static const std::vector<CliOwnParserCommand> commands = {
        {"export",
         "export IN.leq OUT.txt [--tab] [--interval SECONDS] [--zoom START:END] [--whole-log] "
         "[--weather] [--fahrenheit] [--comment-file PATH]",
         RunExport},
        {"monitor",
         "monitor --device HOST[:PORT] [--community WORD] --out FILE.leq [--rate MS] "
         "[--interval 1|10] [--duration SECONDS] [--event TEXT] [--place TEXT] "
         "[--guideline generic|british|british-industrial|sp-info] [--period SECONDS] "
         "[--restart-hours H] [--weather] [--quiet]",
         RunMonitor},
        {"plot",
         "plot IN.leq OUT.png [--width W] [--height H] [--zoom START:END] [--percentile N]... "
         "[--curves max,min,ave,peak,session,period,rolling,zoomed]",
         [](const std::vector<std::string>& arguments, std::ostream& /*out*/, std::ostream& err) {
             return RunPlotCommand(arguments, err);
         }},
        {"report",
         "report IN.leq OUT.pdf [--zoom START:END] [--whole-log] [--comment-file PATH] "
         "[--page a4|letter] [--landscape] [--fahrenheit] [--percentile N]... [--curves LIST]",
         [](const std::vector<std::string>& arguments, std::ostream& /*out*/, std::ostream& err) {
             return RunReportCommand(arguments, err);
         }},
    };
    return commands;
}

const CliOwnParserCommand* FindOwnParserCommand(const std::string& name)
{
    for (const CliOwnParserCommand& command : OwnParserCommands()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

int RunExport(const std::vector<std::string>& arguments, std::ostream& /*out*/, std::ostream& err)
{
    return RunExportCommand(arguments, err);
}

}  // namespace quorvant::cli
