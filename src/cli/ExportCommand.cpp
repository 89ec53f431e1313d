/*
 * Exports a log to a text file, optionally with a zoomed range, a comment and a coverage block.
 * RunExportCommand hands ParseExportCommand and Export to a shared helper, and the two are linked
 * by ExportCommandOptions. Export reads the comment, loads the log, builds the report page over it
 * and lets the writers produce the file. Page, writers and coverage callback all depend on the
 * loaded log, so loading has to come before them.
 */
#include "cli/ExportCommand.h"

#include "cli/ArgumentParsing.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/RegularFile.h"
#include "core/TextCodec.h"
#include "leq/CLeqData.h"
#include "leq/LogCoverage.h"
#include "report/CReportWriters.h"
#include "report/CoverageExport.h"
#include "report/ReportPage.h"
#include "report/TextExportFile.h"

namespace quorvant {

namespace {

constexpr const char* kPathsNeeded = "needs IN.leq and OUT.txt";

bool ParseZoom(const std::string& text, ExportCommandOptions& options)
{
    // The flag records whether the span was read, and Export uses the two ends only when it is
    // set.
    options.zoomed = cli::ParseZoomSpan(text, options.zoomStart, options.zoomEnd);
    return options.zoomed;
}

// Options that take a value; false with the reason when the value is missing or malformed.
bool ParseValueOption(const std::string& name, const std::string& value,
                      ExportCommandOptions& options, std::string& error)
{
    if (name == "--interval") {
        if (!cli::ParseNumber(value, options.reportInterval)) {
            error = "--interval needs a whole number of seconds, not '" + value + "'";
            return false;
        }
        return true;
    }
    if (name == "--zoom") {
        if (!ParseZoom(value, options)) {
            error = "--zoom needs START:END seconds with START < END, not '" + value + "'";
            return false;
        }
        return true;
    }
    // The last name that IsValueOption lists, so it needs no test of its own.
    options.commentFile = value;
    return true;
}

bool ParseFlag(const std::string& name, ExportCommandOptions& options)
{
    // Flags and names are paired by index, so both arrays must keep the same order and length:
    // --weather is entry 2 and sets includeWeather.
    bool* const flags[] = {&options.tabSeparated, &options.wholeLog, &options.includeWeather,
                           &options.fahrenheit, &options.coverage};
    const char* const names[] = {"--tab", "--whole-log", "--weather", "--fahrenheit", "--coverage"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (name == names[i]) {
            *flags[i] = true;
            return true;
        }
    }
    return false;
}

// A name added here also needs a branch in ParseValueOption, which would otherwise store its value
// as the comment file.
bool IsValueOption(const std::string& name)
{
    return name == "--interval" || name == "--zoom" || name == "--comment-file";
}

// The printed comment is a few lines; far more than any comment, far less than a runaway read.
constexpr std::size_t kLongestCommentFile = 256 * 1024;

}  // namespace

bool ReadComment(const std::string& path, std::string& comment, std::string& error)
{
    std::string bytes;
    if (!ReadRegularFile(path, kLongestCommentFile, bytes, error)) {
        return false;
    }
    // Assigned only after the read succeeded, so on failure the caller's comment stays as it was.
    comment = Utf8OrCp1252ToUtf8(bytes);
    return true;
}

namespace {

int Export(const ExportCommandOptions& options, std::ostream& errors)
{
    std::string comment;
    std::string reason;
    // An empty path means no comment file was given, and the comment stays empty. An unreadable
    // file ends the run before the log is loaded.
    if (!options.commentFile.empty() && !ReadComment(options.commentFile, comment, reason)) {
        errors << "Cannot read the comment file " << options.commentFile << ": " << reason << '\n';
        return kExportUsage;
    }
    CLeqData log;
    bool noData = false;
    log.KeepLevelSummary(false);  // a text export never draws the log
    if (!log.Load(options.input, noData)) {
        // noData picks the message only; the exit status is the same in both cases.
        errors << (noData ? "The logfile contained no data!" : "Failed to open the logfile!")
               << '\n';
        return kExportLoadFailed;
    }
    ReportPage page(log);
    page.zoom =
        options.zoomed ? ZoomedView(log, options.zoomStart, options.zoomEnd) : WholeLogView(log);
    page.options.fahrenheit = options.fahrenheit;
    page.options.includeWeather = options.includeWeather;
    page.options.printoutComment = comment;
    CReportWriters writers(page);
    // With --zoom 10:20 the request is limited to the zoom. Adding --whole-log lifts that limit
    // for the request, while page.zoom above still shows 10 to 20.
    const ExportRequest request{options.zoomed && !options.wholeLog, options.reportInterval,
                                options.tabSeparated};
    // Stays empty unless coverage was asked for, and is passed on to ExportTextFile either way.
    std::function<bool(std::ostream&)> coverage;
    if (options.coverage) {
        // The lambda captures by reference, so it may only be called while Export is running, as
        // log and request are locals.
        coverage = [&](std::ostream& out) {
            // Follows the request and not the zoom option, so the coverage covers the same range
            // as the export: 10 to 20 when limited to that zoom, otherwise the whole log.
            const LogCoverage span = request.zoomOnly
                                         ? CoverageOf(log, options.zoomStart, options.zoomEnd)
                                         : CoverageOf(log);
            return WriteCoverageBlock(out, log, span, options.tabSeparated);
        };
    }
    if (!ExportTextFile(writers.ForExport(), options.output, request, coverage)) {
        errors << "Failed to export the log!\n";
        return kExportFailed;
    }
    return kExportOk;
}

}  // namespace

bool ParseExportCommand(const std::vector<std::string>& arguments, ExportCommandOptions& options,
                        std::string& error)
{
    return cli::ParseTwoPathOptions(arguments, options, error, IsValueOption, ParseValueOption,
                                    ParseFlag, kPathsNeeded);
}

int RunExportCommand(const std::vector<std::string>& arguments, std::ostream& errors)
{
    // The usage status passed here is the one Export itself returns for an unreadable comment
    // file.
    return cli::ParseAndRun<ExportCommandOptions>("export", arguments, errors, ParseExportCommand,
                                                  Export, kExportUsage);
}

}  // namespace quorvant
