/*
 * Turns a log into a printed report page in a PDF. RunReportCommand hands the parser and Report to
 * cli::ParseAndRun, and ReportCommandOptions carries the choices between them. Report first reads
 * the small side inputs, the comment and the limit profile, then loads the log into a frame, sets
 * up the graph and the page options on that frame, and lets WritePdfReport produce the file from
 * it. The page options must be complete before that last call.
 */
#include "cli/ReportCommand.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>

#include "cli/ArgumentParsing.h"
#include "cli/ExportCommand.h"
#include "core/CMutex.h"
#include "display/graph/CLogFrame.h"
#include "display/print/PrintedPage.h"
#include "leq/CLeqData.h"
#include "leq/LogInfoRecord.h"
#include "limits/ProfileLocator.h"
#include "report/ReportPage.h"
#include "seal/LogEvidence.h"

namespace quorvant {

namespace {

constexpr const char* kPathsNeeded = "needs IN.leq and OUT.pdf";

bool IsValueOption(const std::string& name)
{
    return name == "--zoom" || name == "--comment-file" || name == "--page" ||
           name == "--percentile" || name == "--curves" || name == "--profile";
}

bool ParseValueOption(const std::string& name, const std::string& value,
                      ReportCommandOptions& options, std::string& error)
{
    // Starts out true, unlike in the plot command, because --comment-file accepts whatever text it
    // is given; the other branches set their own result.
    bool ok = true;
    if (name == "--zoom") {
        options.zoomed = cli::ParseZoomSpan(value, options.zoomStart, options.zoomEnd);
        ok = options.zoomed;
    } else if (name == "--comment-file") {
        // An empty value leaves this the same as no option at all, since Report reads a comment
        // file only when the name is not empty.
        options.commentFile = value;
    } else if (name == "--profile") {
        options.profile = value;
        ok = !value.empty();
    } else if (name == "--page") {
        ok = value == "a4" || value == "letter";
        // Assigned both ways, so the last --page wins: letter followed by a4 ends with A4.
        options.letter = value == "letter";
    } else if (name == "--percentile") {
        ok = cli::ParsePercentileChoice(value, options.graph);
    } else {
        // Only --curves is left here, as long as this chain and IsValueOption name the same
        // options.
        ok = cli::ParseCurveChoice(value, options.graph);
    }
    if (!ok) {
        error = "invalid value '" + value + "' for " + name;
    }
    return ok;
}

// False means that the name is not a flag of this command, not that its value was bad; flags take
// no value.
bool ParseFlag(const std::string& name, ReportCommandOptions& options)
{
    if (name == "--whole-log") {
        options.wholeLog = true;
    } else if (name == "--landscape") {
        options.landscape = true;
    } else if (name == "--fahrenheit") {
        options.fahrenheit = true;
    } else {
        return false;
    }
    return true;
}

QPageLayout PaperOf(const ReportCommandOptions& options)
{
    return QPageLayout(QPageSize(options.letter ? QPageSize::Letter : QPageSize::A4),
                       options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF());
}

int Report(const ReportCommandOptions& options, std::ostream& errors)
{
    std::string comment;
    std::string reason;
    // The comment and the profile are checked before the log is loaded, so a wrong name ends the
    // command early, with the usage status rather than the load status.
    if (!options.commentFile.empty() && !ReadComment(options.commentFile, comment, reason)) {
        errors << "Cannot read the comment file " << options.commentFile << ": " << reason << '\n';
        return kExportUsage;
    }
    // Stays default-constructed when no --profile was given, and is handed to SetComplianceBox in
    // that state.
    LimitProfile profile;
    if (!options.profile.empty() && !FindProfile(options.profile, profile, reason)) {
        errors << "quorvant-cli: report: --profile: " << reason << '\n';
        return kExportUsage;
    }
    const auto application = cli::EnsureGuiApplication();
    CLeqData log;
    CMutex lock;
    CLogFrame frame(log, lock);
    bool noData = false;
    if (!frame.LoadLog(options.input, noData)) {
        errors << (noData ? "The logfile contained no data!" : "Failed to open the logfile!")
               << '\n';
        return kExportLoadFailed;
    }
    cli::ApplyGraphChoices(options.graph, frame.Settings());
    // Decided here rather than while parsing, so --whole-log overrides --zoom whichever of the two
    // comes first on the command line.
    if (options.zoomed && !options.wholeLog) {
        frame.Zoom(options.zoomStart, options.zoomEnd);
    }
    frame.Page().options.fahrenheit = options.fahrenheit;
    frame.Page().options.printoutComment = comment;
    // Takes the loaded log as well as its path, so it has to come after LoadLog has succeeded.
    frame.Page().options.evidenceLines = seal::LogEvidenceLines(options.input, log);
    SetComplianceBox(frame, &profile);
    if (!WritePdfReport(QString::fromStdString(options.output), PaperOf(options), frame,
                        QString::fromStdString(comment))) {
        errors << "Failed to export the log!\n";
        return kExportFailed;
    }
    return kExportOk;
}

}  // namespace

bool ParseReportCommand(const std::vector<std::string>& arguments, ReportCommandOptions& options,
                        std::string& error)
{
    return cli::ParseTwoPathOptions(arguments, options, error, IsValueOption, ParseValueOption,
                                    ParseFlag, kPathsNeeded);
}

int RunReportCommand(const std::vector<std::string>& arguments, std::ostream& errors)
{
    return cli::ParseAndRun<ReportCommandOptions>("report", arguments, errors, ParseReportCommand,
                                                  Report, kExportUsage);
}

}  // namespace quorvant
