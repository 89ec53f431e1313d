/*
 * Dispatches a command line to the function that implements the named command, through a fixed
 * table searched in order. The chosen function gets the remaining arguments and the standard
 * streams, and its return value becomes the exit status.
 */
#include "cli/ToolCommands.h"

#include <iostream>
#include <string>
#include <vector>

#include "cli/CalibrateCommand.h"
#include "cli/CliOptions.h"
#include "cli/FleetCommand.h"
#include "cli/MailTestCommand.h"
#include "cli/MonitorCommand.h"
#include "cli/PlotCommand.h"
#include "cli/ReportCommand.h"
#include "cli/VerifyCommand.h"

namespace quorvant::cli {

namespace {

// The code of the commands that quorvant-cli's table lists without code of their own; their
// usage and summary stay in that table.
struct ToolCommand {
    const char* name;
    int (*run)(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
};

// Entries share one signature. Plot and report write nothing to standard output, so captureless
// lambdas, which convert to plain function pointers, drop that stream.
const ToolCommand kToolCommands[] = {
    {"monitor", RunMonitor},
    {"fleet", RunFleet},
    {"mail-test", RunMailTest},
    {"verify", RunVerify},
    {"calibrate", RunCalibrate},
    {"plot", [](const std::vector<std::string>& arguments, std::ostream& /*out*/,
                std::ostream& err) { return RunPlotCommand(arguments, err); }},
    {"report", [](const std::vector<std::string>& arguments, std::ostream& /*out*/,
                  std::ostream& err) { return RunReportCommand(arguments, err); }},
};

}  // namespace

int RunToolCommand(int argc, char** argv)
{
    // Without a command the name is empty, matches no entry and ends as an unknown command.
    const std::string name = argc > 1 ? argv[1] : "";
    for (const ToolCommand& command : kToolCommands) {
        if (name == command.name) {
            // A match implies argc is at least 2, so argv + 2 is at most the end of the range;
            // with argc equal to 2 the argument list is empty.
            return command.run({argv + 2, argv + argc}, std::cout, std::cerr);
        }
    }
    std::cerr << "quorvant-cli: unknown command '" << name << "'\n";
    return kExitUsage;
}

}  // namespace quorvant::cli
