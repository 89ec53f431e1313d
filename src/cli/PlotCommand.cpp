/*
 * Renders a log's graph into an off-screen image and stores it as a PNG. RunPlotCommand hands the
 * parser and Plot to the shared cli::ParseAndRun, with PlotCommandOptions carrying the parsed
 * choices from one to the other. Inside Plot the order matters: the frame must have loaded the log
 * before settings and zoom are applied, and both must be in place before Draw. Each failure writes
 * one line to the error stream and has its own exit status.
 */
#include "cli/PlotCommand.h"

#include "cli/ArgumentParsing.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "cli/CliOptions.h"
#include "core/AtomicFile.h"
#include "core/CMutex.h"
#include "display/graph/CLogFrame.h"
#include "display/graph/LogGraphSettings.h"
#include "leq/CLeqData.h"

namespace quorvant {

namespace {

constexpr const char* kPathsNeeded = "needs IN.leq and OUT.png";
// Big enough for a poster, small enough that a typo cannot ask for gigabytes.
constexpr int kMinSide = 200;
// With both sides at this limit, an RGB32 image takes 16000 x 16000 x 4 = 1,024,000,000 bytes.
constexpr int kMaxSide = 16000;

// Both limits are inclusive: 200 and 16000 pass, 199 and 16001 do not.
bool ParseSide(const std::string& text, int& side)
{
    return cli::ParseNumber(text, side) && side >= kMinSide && side <= kMaxSide;
}

bool ParseZoom(const std::string& text, PlotCommandOptions& options)
{
    // The flag follows the latest parse, so Plot reads the two bounds only after a span was
    // accepted.
    options.zoomed = cli::ParseZoomSpan(text, options.zoomStart, options.zoomEnd);
    return options.zoomed;
}

bool ParseValueOption(const std::string& name, const std::string& value,
                      PlotCommandOptions& options, std::string& error)
{
    bool ok = false;
    if (name == "--width") {
        ok = ParseSide(value, options.width);
    } else if (name == "--height") {
        ok = ParseSide(value, options.height);
    } else if (name == "--zoom") {
        ok = ParseZoom(value, options);
    } else if (name == "--percentile") {
        ok = cli::ParsePercentileChoice(value, options.graph);
    } else {
        // The last branch takes every remaining name as --curves, so a name added to IsValueOption
        // needs a branch of its own here.
        ok = cli::ParseCurveChoice(value, options.graph);
    }
    if (!ok) {
        error = "invalid value '" + value + "' for " + name;
    }
    return ok;
}

bool IsValueOption(const std::string& name)
{
    return name == "--width" || name == "--height" || name == "--zoom" || name == "--percentile" ||
           name == "--curves";
}

int Plot(const PlotCommandOptions& options, std::ostream& errors)
{
    // Qt needs a QGuiApplication before text can be painted, so this comes ahead of the frame and
    // the drawing.
    const auto application = cli::EnsureGuiApplication();
    CLeqData log;
    CMutex lock;
    CLogFrame frame(log, lock);
    bool noData = false;
    if (!frame.LoadLog(options.input, noData)) {
        errors << (noData ? "The logfile contained no data!" : "Failed to open the logfile!")
               << '\n';
        return cli::kExitLoadFailed;
    }
    cli::ApplyGraphChoices(options.graph, frame.Settings());
    if (options.zoomed) {
        frame.Zoom(options.zoomStart, options.zoomEnd);
    }
    QImage image(options.width, options.height, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is encoded; a QImage should not be
        // saved while a painter is still active on it.
        QPainter painter(&image);
        frame.Draw(painter, {0, 0, options.width, options.height}, false, false);
    }
    // Encoded first and written whole: a full disk must not leave a cut-off picture in the
    // place of an older one.
    QByteArray png;
    QBuffer buffer(&png);
    // The conditions run left to right and stop at the first failure, so the output path is not
    // touched unless the whole PNG has been encoded in memory.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") ||
        !ReplaceFileContents(options.output, png.constData(),
                             static_cast<std::size_t>(png.size()))) {
        errors << "Cannot write " << options.output << '\n';
        return kPlotWriteFailed;
    }
    return cli::kExitOk;
}

}  // namespace

bool ParsePlotCommand(const std::vector<std::string>& arguments, PlotCommandOptions& options,
                      std::string& error)
{
    // The null stands where the report command passes its flag parser: plot has no options without
    // a value.
    return cli::ParseTwoPathOptions<PlotCommandOptions>(arguments, options, error, IsValueOption,
                                                        ParseValueOption, nullptr, kPathsNeeded);
}

int RunPlotCommand(const std::vector<std::string>& arguments, std::ostream& errors)
{
    return cli::ParseAndRun<PlotCommandOptions>("plot", arguments, errors, ParsePlotCommand, Plot,
                                                cli::kExitUsage);
}

}  // namespace quorvant
