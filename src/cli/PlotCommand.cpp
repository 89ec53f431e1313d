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

constexpr const char* kUsage =
    "usage: quorvant-cli plot IN.leq OUT.png [--width W] [--height H] [--zoom START:END] "
    "[--percentile N]... [--curves max,min,ave,peak,session,period,rolling,zoomed]";
// Big enough for a poster, small enough that a typo cannot ask for gigabytes.
constexpr int kMinSide = 200;
constexpr int kMaxSide = 16000;

bool ParseSide(const std::string& text, int& side)
{
    return cli::ParseNumber(text, side) && side >= kMinSide && side <= kMaxSide;
}

bool ParseZoom(const std::string& text, PlotCommandOptions& options)
{
    options.zoomed = cli::ParseZoomSpan(text, options.zoomStart, options.zoomEnd);
    return options.zoomed;
}

bool ParsePercentile(const std::string& text, PlotCommandOptions& options)
{
    double n = 0.0;
    if (!cli::ParseNumber(text, n) || !(n > 0.0 && n < 100.0) ||
        options.percentiles.size() == kPercentileCount) {
        return false;
    }
    options.percentiles.push_back(n);
    return true;
}

bool CurveFlag(LogGraphSettings& settings, const std::string& name, bool*& flag)
{
    struct Named {
        const char* name;
        bool LogGraphSettings::*flag;
    };
    static constexpr Named kCurves[] = {
        {"max", &LogGraphSettings::showMax},         {"min", &LogGraphSettings::showMin},
        {"ave", &LogGraphSettings::showAve},         {"peak", &LogGraphSettings::showPeak},
        {"session", &LogGraphSettings::showSession}, {"period", &LogGraphSettings::showPeriod},
        {"rolling", &LogGraphSettings::showRolling}, {"zoomed", &LogGraphSettings::showZoomed},
    };
    for (const Named& curve : kCurves) {
        if (name == curve.name) {
            flag = &(settings.*curve.flag);
            return true;
        }
    }
    return false;
}

bool ParseCurves(const std::string& text, PlotCommandOptions& options)
{
    std::vector<std::string> names;
    LogGraphSettings probe;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, comma - start);
        bool* flag = nullptr;
        if (!CurveFlag(probe, name, flag)) {
            return false;
        }
        names.push_back(name);
        start = comma + 1;
    }
    options.curves = names;
    return true;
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
        ok = ParsePercentile(value, options);
    } else {
        ok = ParseCurves(value, options);
    }
    if (!ok) {
        error = name + ": not a valid value '" + value + "' (" + kUsage + ")";
    }
    return ok;
}

bool IsValueOption(const std::string& name)
{
    return name == "--width" || name == "--height" || name == "--zoom" || name == "--percentile" ||
           name == "--curves";
}

void ApplyChoices(const PlotCommandOptions& options, LogGraphSettings& settings)
{
    if (options.curves) {
        for (bool* flag : {&settings.showMax, &settings.showMin, &settings.showAve,
                           &settings.showPeak, &settings.showSession, &settings.showPeriod,
                           &settings.showRolling, &settings.showZoomed}) {
            *flag = false;
        }
        for (const std::string& name : *options.curves) {
            bool* flag = nullptr;
            CurveFlag(settings, name, flag);
            *flag = true;
        }
    }
    settings.showPercentiles = !options.percentiles.empty();
    for (std::size_t i = 0; i < options.percentiles.size(); ++i) {
        settings.percentileN[i] = options.percentiles[i];
        settings.showPercentileN[i] = true;
    }
}

// Text needs a GUI application for its font database; the offscreen platform gives one without
// a display.
void EnsureGuiApplication()
{
    if (QGuiApplication::instance() != nullptr) {
        return;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "quorvant-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

int Plot(const PlotCommandOptions& options, std::ostream& errors)
{
    EnsureGuiApplication();
    CLeqData log;
    CMutex lock;
    CLogFrame frame(log, lock);
    bool noData = false;
    if (!frame.LoadLog(options.input, noData)) {
        errors << (noData ? "The logfile contained no data!" : "Failed to open the logfile!")
               << '\n';
        return cli::kExitLoadFailed;
    }
    ApplyChoices(options, frame.Settings());
    if (options.zoomed) {
        frame.Zoom(options.zoomStart, options.zoomEnd);
    }
    QImage image(options.width, options.height, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        frame.Draw(painter, {0, 0, options.width, options.height}, false, false);
    }
    // Encoded first and written whole: a full disk must not leave a cut-off picture in the
    // place of an older one.
    QByteArray png;
    QBuffer buffer(&png);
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
    const cli::TwoPathGrammar grammar{
        IsValueOption,
        [&options](const std::string& name, const std::string& value, std::string& reason) {
            return ParseValueOption(name, value, options, reason);
        },
        [](const std::string&) { return false; }, kUsage};
    return cli::ParseTwoPathArguments(arguments, grammar, options.input, options.output, error);
}

int RunPlotCommand(const std::vector<std::string>& arguments, std::ostream& errors)
{
    PlotCommandOptions options;
    std::string error;
    if (!ParsePlotCommand(arguments, options, error)) {
        errors << error << '\n';
        return cli::kExitUsage;
    }
    return Plot(options, errors);
}

}  // namespace quorvant
