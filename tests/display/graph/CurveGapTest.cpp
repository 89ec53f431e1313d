#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "GraphSampleLogs.h"
#include "ReportTestSupport.h"
#include "display/graph/GraphCurves.h"
#include "display/graph/GraphPaintContext.h"
#include "leq/CLeqData.h"

namespace quorvant {
namespace {

constexpr int kSide = 300;
const QColor kCurve(220, 0, 0);

// A two-minute log of one-second records with the records after `lastBefore` up to
// `firstAfter` left out, drawn with its maximum curve only; the columns of its curve that hold
// the curve's colour.
std::vector<bool> CurveColumns(std::uint32_t lastBefore, std::uint32_t firstAfter,
                               VisibleColumns& columns, PlotMapping& mapping)
{
    test::TemporaryFolder folder;
    const std::string path = folder.Path("gap.leq");
    test::SampleLog sample = test::MakeSampleLog(test::SampleShape::Environmental, 120, 0, 0);
    std::erase_if(sample.records,
                  [&](const LogRecord& r) { return r.time > lastBefore && r.time < firstAfter; });
    if (!test::WriteSampleLog(sample, path)) {
        ADD_FAILURE() << "cannot write " << path;
        return {};
    }
    CLeqData log;
    bool noData = false;
    EXPECT_TRUE(log.Load(path, noData));

    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // 0..120 s across 280 pixels, levels 0..200 dB so every record is inside the plot.
    mapping = PlotMapping({10, 10, kSide - 10, kSide - 10}, 200, 0, 0, 120);
    const GraphPaintContext ctx(painter, FontScale{}, mapping);
    columns = VisibleColumnsOf(log, ctx, VisibleBoundsOf(0, 120));
    const CurveStyle curve{CurveValue::MaxLevel, 0, kCurve, 1, 1, Qt::SolidLine};
    DrawCurves(log, ctx, columns, {curve});
    painter.end();
    std::vector<bool> painted(kSide, false);
    for (int x = 0; x < kSide; ++x) {
        for (int y = 0; y < kSide; ++y) {
            painted[x] = painted[x] || QColor(image.pixel(x, y)) == kCurve;
        }
    }
    return painted;
}

// Records missing for more than two intervals break the curve; the graph never draws a line
// across time that was not measured. A shorter hole is joined.
TEST(CurveGapTest, CurvesBreakWhereRecordsAreMissingForMoreThanTwoIntervals)
{
    struct Case {
        std::uint32_t lastBefore;
        std::uint32_t firstAfter;
        bool broken;
    };
    for (const Case c :
         {Case{20, 95, true}, Case{20, 24, true}, Case{20, 23, false}, Case{20, 21, false}}) {
        VisibleColumns columns;
        PlotMapping mapping({0, 0, 1, 1}, 1, 0, 0, 1);
        const std::vector<bool> painted =
            CurveColumns(c.lastBefore, c.firstAfter, columns, mapping);
        ASSERT_EQ(painted.size(), static_cast<std::size_t>(kSide));
        const int left = mapping.X(c.lastBefore);
        const int right = mapping.X(c.firstAfter);
        int gaps = 0;
        for (const ColumnRun& run : columns) {
            gaps += run.gapBefore ? 1 : 0;
        }
        EXPECT_EQ(gaps, c.broken ? 1 : 0) << c.lastBefore << ".." << c.firstAfter;
        EXPECT_TRUE(painted[left - 1] && painted[right + 1]) << c.firstAfter;
        bool inside = false;
        for (int x = left + 2; x <= right - 2; ++x) {
            inside = inside || painted[x];
        }
        if (c.broken && right - left > 4) {
            EXPECT_FALSE(inside) << c.lastBefore << ".." << c.firstAfter;
        }
    }
}

}  // namespace
}  // namespace quorvant
