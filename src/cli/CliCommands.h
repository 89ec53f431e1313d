#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace quorvant::cli {

// A subcommand: its name, the options it takes, a usage line and the code that runs it. A new
// subcommand is one more file with its Run function and one more row in the table.
struct CliCommand {
    std::string name;
    OptionNames options;
    std::string usage;
    int (*run)(const CliOptions& options, std::ostream& out, std::ostream& err);
    const char* summary = "";  // one line for --help and the manual page
};

const std::vector<CliCommand>& AllCommands();
const CliCommand* FindCommand(const std::string& name);

// A subcommand whose options are its own business: it receives the arguments after its name.
// For commands with many options of their own (export, monitor) that are parsed into their own
// value struct. A command without code here (run is null) lives in the tools program, which
// keeps the graphics, network, SNMP and mail libraries out of the commands that read logs.
struct CliOwnParserCommand {
    std::string name;
    std::string usage;
    int (*run)(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
    const char* summary = "";  // one line for --help and the manual page
};

const std::vector<CliOwnParserCommand>& OwnParserCommands();
const CliOwnParserCommand* FindOwnParserCommand(const std::string& name);

int RunInfo(const CliOptions& options, std::ostream& out, std::ostream& err);
int RunDump(const CliOptions& options, std::ostream& out, std::ostream& err);
int RunStats(const CliOptions& options, std::ostream& out, std::ostream& err);
int RunCoverage(const CliOptions& options, std::ostream& out, std::ostream& err);
int RunExport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace quorvant::cli
