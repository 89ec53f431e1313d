#include <QImage>
#include <future>
#include <thread>

#include "LogFrameFixture.h"
#include "display/graph/GraphSummary.h"
#include "leq/CPercentile.h"

namespace quorvant::test {
namespace {

using LogFrameDrawTest = LogFrameFixture;

TEST_F(LogFrameDrawTest, EmptyPageShowsDefaultAxesOnly)
{
    const QImage image = Render();
    EXPECT_DOUBLE_EQ(frame.TopDb(), 100.0);
    EXPECT_DOUBLE_EQ(frame.BottomDb(), 40.0);
    EXPECT_DOUBLE_EQ(frame.TimeStart(), 0.0);
    EXPECT_DOUBLE_EQ(frame.TimeEnd(), 10.0);
    EXPECT_EQ(PlotPixels(image, kBoxYellow), 0);
    EXPECT_EQ(PlotPixels(image, kMaxRed), 0);
    // The Leq warning line at 100 dB is the plot's top edge, so it is not drawn either.
    EXPECT_EQ(PlotPixels(image, QColor(0, 0, 192)), 0);
    // The legend strip sits above the plot on screen.
    EXPECT_GT(frame.PlotRect().top, 40);
}

TEST_F(LogFrameDrawTest, OneRecordGetsSummaryAndOverloadMarkButNoCurves)
{
    LogRecord record = Record(5, 70.0f, 70.0f);
    record.overload = 1;
    LoadRecords({record});
    frame.Settings().showMin = true;
    const QImage image = Render();
    EXPECT_DOUBLE_EQ(frame.TimeEnd(), 10.0);
    EXPECT_GT(PlotPixels(image, kBoxYellow), 100);
    EXPECT_GT(PlotPixels(image, kMaxRed), 10);  // the "*"
    EXPECT_EQ(PlotPixels(image, kMinCyan), 0);
}

TEST_F(LogFrameDrawTest, CurvesAppearWithTwoRecords)
{
    LoadRecords(SecondRecords(60));
    frame.Settings().showMin = true;
    const QImage image = Render();
    EXPECT_GT(PlotPixels(image, kMinCyan), 60);
    EXPECT_GT(PlotPixels(image, kMaxRed), 60);
    EXPECT_DOUBLE_EQ(frame.TimeEnd(), 60.0);
}

TEST_F(LogFrameDrawTest, ScaleTopBelowRangeShrinksTheRangeAndTellsTheToolbar)
{
    std::vector<std::pair<int, int>> told;
    frame.SetScaleListener([&](int top, int range) { told.emplace_back(top, range); });
    frame.SetScaleTop(30);
    frame.SetScaleRange(50);
    Render();
    EXPECT_DOUBLE_EQ(frame.TopDb(), 30.0);
    EXPECT_DOUBLE_EQ(frame.BottomDb(), 0.0);
    EXPECT_EQ(frame.Settings().scaleRange, 30);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(30, 30));

    told.clear();
    frame.SetScaleTop(100);
    frame.SetScaleRange(45);
    Render();
    EXPECT_DOUBLE_EQ(frame.BottomDb(), 55.0);
    EXPECT_EQ(frame.Settings().scaleRange, 45);
    EXPECT_TRUE(told.empty());
}

TEST_F(LogFrameDrawTest, PeakFlagWithoutHigherPeakKeepsScaleAndCurve)
{
    std::vector<LogRecord> records = SecondRecords(30);
    for (LogRecord& r : records) {
        r.peak = r.maxLevel - 1.0f;
    }
    LoadRecords(records);
    frame.Settings().showMax = false;
    Render();
    const double topWithoutPeak = frame.TopDb();
    frame.Settings().showPeak = true;
    const QImage image = Render();
    EXPECT_DOUBLE_EQ(frame.TopDb(), topWithoutPeak);
    EXPECT_EQ(PlotPixels(image, QColor(128, 64, 0)), 0);
}

TEST_F(LogFrameDrawTest, LiveSummaryOnlyUnderGuidelinesWithRollingLeq)
{
    // Records with a rolling Leq series, as a live British log has them.
    LogInfoRecord british = Info(kGuidelineBritish);
    british.guidelineParams.british.rollingLength = 60;
    LoadRecords(SecondRecords(120), kGuidelineBritish, &british);
    liveLog.live = true;
    for (std::int32_t guideline : {0, 3}) {
        log.CurrentInfo().guideline = guideline;
        frame.Settings().showPercentiles = true;
        frame.Settings().showPercentileN[0] = true;
        EXPECT_EQ(PlotPixels(Render(), kBoxYellow), 0) << "guideline " << guideline;
    }
    log.CurrentInfo().guideline = kGuidelineBritish;
    EXPECT_GT(PlotPixels(Render(), kBoxYellow), 100);
}

TEST_F(LogFrameDrawTest, LiveVisibleTimeShowsNewestRecordsWithArrow)
{
    LoadRecords(SecondRecords(2000));
    frame.SetVisibleTimeWhileLog(900);
    auto arrowPixel = [&](const QImage& image) {
        const PixelRect& p = frame.PlotRect();
        return image.pixel(p.left + 20, p.bottom - 15);
    };
    const QImage loaded = Render();
    EXPECT_DOUBLE_EQ(frame.TimeStart(), 0.0);  // a loaded log shows everything
    EXPECT_NE(arrowPixel(loaded), kArrowGrey.rgb());

    liveLog.live = true;
    const QImage live = Render();
    EXPECT_DOUBLE_EQ(frame.TimeStart(), 1100.0);
    EXPECT_DOUBLE_EQ(frame.TimeEnd(), 2000.0);
    EXPECT_EQ(arrowPixel(live), kArrowGrey.rgb());
}

TEST_F(LogFrameDrawTest, RecordsUpToElevenSecondsOutsideTheWindowAreDrawn)
{
    std::vector<LogRecord> records;
    for (std::uint32_t t : {0u, 88u, 89u, 150u, 211u, 212u}) {
        records.push_back(Record(t, 60.0f, 60.0f));
    }
    LoadRecords(records);
    ASSERT_TRUE(frame.Zoom(100, 200));
    Render();
    EXPECT_EQ(frame.FirstVisibleRecordTime(), 89);
    EXPECT_EQ(frame.LastVisibleRecordTime(), 211);
    EXPECT_DOUBLE_EQ(frame.TimeStart(), 100.0);
}

TEST_F(LogFrameDrawTest, PercentilesOfTheWholeLogOrTheZoomedSpan)
{
    const std::vector<LogRecord> records = SecondRecords(600);
    LoadRecords(records);
    frame.Settings().showPercentiles = true;
    frame.Settings().showPercentileN[2] = true;  // L90
    Render();
    const CPercentile percentile;
    EXPECT_DOUBLE_EQ(frame.LastPercentiles()[2],
                     percentile.PercentileLevel(90, CPercentile::kMaxLevel, log.Records(), 0, -1));
    EXPECT_DOUBLE_EQ(frame.LastPercentiles()[0], -1.0);

    ASSERT_TRUE(frame.Zoom(100, 200));
    Render();
    // First record at or after the first visible time (89) up to the first at or after 211.
    EXPECT_DOUBLE_EQ(
        frame.LastPercentiles()[2],
        percentile.PercentileLevel(90, CPercentile::kMaxLevel, log.Records(), 88, 210));
}

TEST_F(LogFrameDrawTest, BusyLockPaintsOnlyTheBackground)
{
    LoadRecords(SecondRecords(60));
    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder([&] {
        lock.Lock();
        locked.set_value();
        release.get_future().wait();
        lock.Unlock();
    });
    locked.get_future().wait();
    const QImage image = Render();
    release.set_value();
    holder.join();
    EXPECT_EQ(image.pixel(kWidth / 2, kHeight / 2), QColor(220, 230, 255).rgb());
    EXPECT_EQ(image.pixel(5, 5), QColor(220, 230, 255).rgb());
    // Once free, the page draws again.
    EXPECT_EQ(Render().pixel(kWidth / 2, kHeight / 2), QColor(Qt::white).rgb());
}

TEST_F(LogFrameDrawTest, PrintedPageHasLegendBelowAndWhiteBackground)
{
    LoadRecords(SecondRecords(60));
    const QImage image = Render(true);
    EXPECT_EQ(image.pixel(1, 1), QColor(Qt::white).rgb());
    EXPECT_LT(frame.PlotRect().top, 20);
    EXPECT_LT(frame.PlotRect().bottom, kHeight - 60);
}

// Pixels of one colour in the rows from `top` to `bottom`.
int RowPixels(const QImage& image, int top, int bottom, const QColor& colour)
{
    int count = 0;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == colour.rgb() ? 1 : 0;
        }
    }
    return count;
}

QImage RenderAt(CLogFrame& frame, int width, int height, bool printing)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    frame.Draw(painter, {0, 0, width, height}, printing, false);
    return image;
}

// The strip names every curve at the widths the graph has in a 640-pixel window and at full
// HD: entries that do not fit wrap onto another row, the last one (the red overload asterisk)
// included, and the graph moves down below the taller strip.
TEST_F(LogFrameDrawTest, ScreenLegendWrapsRatherThanCutsAtNarrowWidths)
{
    std::vector<LogRecord> records = SecondRecords(120);
    for (LogRecord& record : records) {
        record.peak = 120.0f;  // above every level: the LCpeak entry shows
    }
    LoadRecords(records, kGuidelineBritish);
    LogGraphSettings& settings = frame.Settings();
    settings.showMax = false;  // the asterisk is then the strip's only red
    settings.showMin = settings.showAve = settings.showPeak = settings.showRolling = true;
    const QColor star(220, 0, 0);
    int wideTop = 0;
    for (const int width : {1800, 700, 500}) {
        const QImage image = RenderAt(frame, width, 500, false);
        const int plotTop = frame.PlotRect().top;
        EXPECT_GT(RowPixels(image, 0, plotTop, star), 10) << width;
        if (width == 1800) {
            wideTop = plotTop;
        } else {
            EXPECT_GT(plotTop, wideTop) << width;  // a second row
        }
    }
}

// On paper the octave row's bands all show on an A4 portrait page's width (96 dpi here); its
// strip grows upwards and the graph ends above it.
TEST_F(LogFrameDrawTest, PrintedLegendWrapsTheOctaveRow)
{
    LogInfoRecord info = Info(kGuidelineBritishIndustrial);
    info.guidelineParams.britishIndustrial.octaveLogging = 1;
    for (auto& flag : info.guidelineParams.britishIndustrial.bandFlags) {
        flag = 1;
    }
    std::vector<OctaveLogRecord> records;
    for (std::uint32_t t = 1; t <= 120; ++t) {
        records.push_back(OctaveRecord(t, 70.0f, 70.0f));
    }
    const std::string path = folder.Path("octave.leq");
    ASSERT_TRUE(WriteLeqFile(path, Header(kEvening, kLogFlagOctave), info, records));
    bool noData = false;
    ASSERT_TRUE(frame.LoadLog(path, noData));
    LogGraphSettings& settings = frame.Settings();
    settings.showMax = false;  // the overload asterisk is then the strip's only red
    settings.showMin = settings.showAve = settings.showRolling = true;
    for (const int width : {1000, 698, 520}) {
        const QImage image = RenderAt(frame, width, 420, true);
        const int plotBottom = frame.PlotRect().bottom;
        // The 4 kHz band's pale yellow, near the end of the octave row, and the asterisk that
        // ends the curves' row: colours only the strip's samples have.
        EXPECT_GT(RowPixels(image, plotBottom + 1, image.height(), QColor(255, 255, 128)), 10)
            << width;
        EXPECT_GT(RowPixels(image, plotBottom + 1, image.height(), QColor(220, 0, 0)), 10) << width;
    }
}

}  // namespace
}  // namespace quorvant::test
