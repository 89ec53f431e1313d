/*
 * Writes a log as comma-separated text, a line of column names and then one line per record.
 * RecordColumns supplies both the names and the values, and CsvLine joins either kind of line.
 */
#include <string>

#include "cli/CliCommands.h"
#include "cli/CliLog.h"
#include "leq/RecordColumns.h"

namespace quorvant::cli {

namespace {

std::string CsvLine(const std::vector<std::string>& cells)
{
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += cells[i];
    }
    return line;
}

}  // namespace

int RunDump(const CliOptions& options, std::ostream& out, std::ostream& err)
{
    CLeqData log;
    int status = kExitOk;
    if (!LoadLogFile(log, options, err, status)) {
        return status;
    }
    const RecordColumns columns(log);
    out << CsvLine(columns.Names()) << "\n";
    // One vector serves all records, so it is not built anew for each line.
    std::vector<std::string> values;
    for (std::size_t i = 0; i < log.RecordCount(); ++i) {
        columns.Values(i, values);
        out << CsvLine(values) << "\n";
    }
    // A stream that failed stays failed, so one test at the end covers the earlier writes too.
    return out.good() ? kExitOk : kExitFailed;
}

}  // namespace quorvant::cli
