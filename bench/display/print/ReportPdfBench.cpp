// The PDF report of a week of one-second records against the graph of the same log as a PNG of
// the same pixel size (A4 at the PDF's resolution), both as the command-line tool makes them,
// loading included. The report's extra work is text, not records, so it should cost at most
// twice the plot.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <sstream>
#include <string>

#include "GraphSampleLogs.h"
#include "cli/PlotCommand.h"
#include "cli/ReportCommand.h"
#include "display/print/PrintedPage.h"
#include "leq/LogInfoRecord.h"
#include "support/RatioReporter.h"

namespace {

using namespace quorvant;

// A4 in device pixels at the PDF's resolution.
const std::string kWidth = std::to_string(kPdfResolution * 827 / 100);
const std::string kHeight = std::to_string(kPdfResolution * 1169 / 100);

const QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

std::string FolderPath(const char* name)
{
    return Folder().filePath(QString::fromLatin1(name)).toStdString();
}

const std::string& WeekLog()
{
    static const std::string path = [] {
        const std::string log = FolderPath("week.leq");
        if (!test::WriteSampleLog(test::MakeSampleLog(test::SampleShape::Environmental, 7 * 86400,
                                                      kGuidelineBritish, 1715637600),
                                  log)) {
            std::abort();
        }
        return log;
    }();
    return path;
}

void PlotWeek(benchmark::State& state)
{
    const std::string png = FolderPath("week.png");
    std::ostringstream errors;
    for (auto _ : state) {
        if (RunPlotCommand({WeekLog(), png, "--width", kWidth, "--height", kHeight}, errors) != 0) {
            state.SkipWithError(errors.str().c_str());
            break;
        }
    }
}

void ReportWeek(benchmark::State& state)
{
    const std::string pdf = FolderPath("week.pdf");
    std::ostringstream errors;
    for (auto _ : state) {
        if (RunReportCommand({WeekLog(), pdf}, errors) != 0) {
            state.SkipWithError(errors.str().c_str());
            break;
        }
    }
}

BENCHMARK(PlotWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportWeek)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    WeekLog();
    return bench::RunWithRatios(
        argc, argv,
        {{"ReportWeek", "PlotWeek", 2.0,
          "PDF report of a week of 1 s records vs. the plot of it at the same pixel size"}});
}
