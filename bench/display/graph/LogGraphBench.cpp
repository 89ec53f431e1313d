// Full draw of the log graph page at 1600 x 900 with every broadband curve on: a week of
// one-second records against one hour. Curves are reduced per pixel column, so the week should
// cost about what the hour costs.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "GraphSampleLogs.h"
#include "core/CMutex.h"
#include "display/graph/CLogFrame.h"
#include "leq/CLeqData.h"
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

std::unique_ptr<LoadedPage> LoadPage(std::uint32_t seconds)
{
    static QTemporaryDir folder;
    const std::string path =
        folder.filePath(QStringLiteral("log%1.leq").arg(seconds)).toStdString();
    if (!test::WriteSampleLog(test::MakeSampleLog(test::SampleShape::Environmental, seconds,
                                                  kGuidelineBritish, 1715637600),
                              path)) {
        std::abort();
    }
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

void DrawPage(benchmark::State& state, std::uint32_t seconds)
{
    const std::unique_ptr<LoadedPage> page = LoadPage(seconds);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        page->frame->Draw(painter, {0, 0, kWidth, kHeight}, false, false);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void DrawWeek(benchmark::State& state)
{
    DrawPage(state, 7 * 86400);
}

void DrawHour(benchmark::State& state)
{
    DrawPage(state, 3600);
}

BENCHMARK(DrawWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawHour)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    return quorvant::bench::RunWithRatios(
        argc, argv,
        {{"DrawWeek", "DrawHour", 3.0,
          "a week of records draws at about the cost of an hour: cost follows pixels"}});
}
