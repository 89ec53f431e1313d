// Full draw of the log graph page at 1600 x 900 with every broadband curve on: a week of
// one-second records against one hour, whole and zoomed to a day and to an hour. Curves are drawn
// per pixel column from the log's level summary, so the week should cost about what the hour
// costs. Also what building that summary adds to loading a week.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "GraphSampleLogs.h"
#include "core/CMutex.h"
#include "display/graph/CLogFrame.h"
#include "leq/CLeqData.h"
#include "leq/CLevelSummary.h"
#include "support/RatioReporter.h"

namespace {

using namespace quorvant;

constexpr int kWidth = 1600;
constexpr int kHeight = 900;

struct LoadedPage {
    CLeqData log;
    CMutex lock;
    std::unique_ptr<CLogFrame> frame;
};

const std::string& SampleLogPath(std::uint32_t seconds)
{
    static QTemporaryDir folder;
    static std::map<std::uint32_t, std::string> paths;
    std::string& path = paths[seconds];
    if (path.empty()) {
        path = folder.filePath(QStringLiteral("log%1.leq").arg(seconds)).toStdString();
        if (!test::WriteSampleLog(test::MakeSampleLog(test::SampleShape::Environmental, seconds,
                                                      kGuidelineBritish, 1715637600),
                                  path)) {
            std::abort();
        }
    }
    return path;
}

std::unique_ptr<LoadedPage> LoadPage(std::uint32_t seconds)
{
    const std::string& path = SampleLogPath(seconds);
    auto page = std::make_unique<LoadedPage>();
    page->frame = std::make_unique<CLogFrame>(page->log, page->lock);
    bool noData = false;
    if (!page->frame->LoadLog(path, noData)) {
        std::abort();
    }
    LogGraphSettings& s = page->frame->Settings();
    s.showMax = s.showMin = s.showAve = s.showPeak = true;
    s.showRolling = s.showPeriod = s.showSession = true;
    return page;
}

constexpr std::uint32_t kWeek = 7 * 86400;

// Zoomed to [from, from + length] seconds when length > 0.
void DrawPage(benchmark::State& state, std::uint32_t seconds, double from = 0, double length = 0)
{
    const std::unique_ptr<LoadedPage> page = LoadPage(seconds);
    if (length > 0) {
        page->frame->Zoom(from, from + length);
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        page->frame->Draw(painter, {0, 0, kWidth, kHeight}, false, false);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void DrawWeek(benchmark::State& state)
{
    DrawPage(state, kWeek);
}

// The zoom steps a user takes into the week: a day, then an hour of it.
void DrawWeekZoomedToDay(benchmark::State& state)
{
    DrawPage(state, kWeek, 3 * 86400, 86400);
}

void DrawWeekZoomedToHour(benchmark::State& state)
{
    DrawPage(state, kWeek, 3 * 86400 + 43200, 3600);
}

void LoadWeek(benchmark::State& state)
{
    const std::string& path = SampleLogPath(kWeek);
    for (auto _ : state) {
        CLeqData log;
        bool noData = false;
        if (!log.Load(path, noData)) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(log.Records().data());
    }
}

// The part of loading that builds the level summary.
void BuildSummaryOfWeek(benchmark::State& state)
{
    CLeqData log;
    bool noData = false;
    if (!log.Load(SampleLogPath(kWeek), noData)) {
        std::abort();
    }
    for (auto _ : state) {
        CLevelSummary summary;
        summary.Update(log);
        benchmark::DoNotOptimize(summary.PyramidFor(log, LevelValue::MaxLevel, 0));
    }
}

void DrawHour(benchmark::State& state)
{
    DrawPage(state, 3600);
}

BENCHMARK(DrawWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawHour)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawWeekZoomedToDay)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawWeekZoomedToHour)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildSummaryOfWeek)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    return quorvant::bench::RunWithRatios(
        argc, argv,
        {{"DrawWeek", "DrawHour", 1.3,
          "a week of records draws at about the cost of an hour: cost follows pixels"},
         {"DrawWeekZoomedToDay", "DrawHour", 1.3, "zooming into the week: a day"},
         {"DrawWeekZoomedToHour", "DrawHour", 1.3, "zooming into the week: an hour"},
         // Building is x of a load that takes 1 + x without it: 0.0909 is a 10 % longer load.
         {"BuildSummaryOfWeek", "LoadWeek", 0.0909,
          "the level summary makes loading a week at most 10 % longer"}});
}
