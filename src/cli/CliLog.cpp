/*
 * Loads a log for the commands that read one, and turns a failure into a message on `err` and an
 * exit status; on success `status` is left as it was.
 */
#include "cli/CliLog.h"

#include "cli/CliCommands.h"
#include "cli/UsageError.h"

namespace quorvant::cli {

bool LoadLogFile(CLeqData& log, const CliOptions& options, std::ostream& err, int& status)
{
    if (options.arguments.size() != 1) {
        PrintUsageError(err, options.command, "needs one FILE.leq");
        status = kExitUsage;
        return false;
    }
    return LoadLogPath(log, options.arguments[0], err, status);
}

bool LoadLogPath(CLeqData& log, const std::string& path, std::ostream& err, int& status)
{
    // Stays false unless Load sets it, which picks between the two messages; both cases exit with
    // kExitLoadFailed.
    bool noData = false;
    log.KeepLevelSummary(false);  // the readers print numbers, they never draw the log
    if (log.Load(path, noData)) {
        return true;
    }
    err << (noData ? "The logfile contained no data!" : "Failed to open the logfile!") << "\n";
    status = kExitLoadFailed;
    return false;
}

}  // namespace quorvant::cli
