#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>
#include <string>

#include <limits>
#include "GraphSampleLogs.h"
#include "ReportTestSupport.h"
#include "display/graph/CurveReduction.h"
#include "display/graph/GraphCurves.h"
#include "display/graph/GraphPaintContext.h"
#include "leq/CLeqData.h"

namespace quorvant {
namespace {

constexpr int kSide = 300;

const PlotMapping kMapping({10, 10, kSide - 10, kSide - 10}, 100, 0, 0, 100);

// Paints a curve's polyline into a white image the way the graph does.
QImage Painted(const std::vector<QPoint>& points, int width)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const GraphPaintContext ctx(painter, FontScale{}, kMapping);
    const CurveStyle curve{CurveValue::MaxLevel, 0, QColor(220, 0, 0), width, width, Qt::SolidLine};
    DrawCurvePolyline(ctx, points, curve);
    return image;
}

// Where two images differ: the count and the first such pixel, for a readable failure.
std::string Difference(const QImage& a, const QImage& b)
{
    int count = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                first = count++ == 0 ? QPoint(x, y) : first;
            }
        }
    }
    return count == 0 ? std::string("same")
                      : std::to_string(count) + " pixels, first at " + std::to_string(first.x()) +
                            "," + std::to_string(first.y());
}

std::vector<QPoint> Reduced(const std::vector<QPoint>& points)
{
    CurveReduction reduction;
    for (const QPoint& p : points) {
        reduction.Add(p.x(), p.y());
    }
    return reduction.Finish();
}

// Many records per pixel column, as a week of one-second records on a screen has.
std::vector<QPoint> DenseCurve(unsigned seed, int perColumn)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> jump(-12, 12);
    std::vector<QPoint> points;
    int y = kSide / 2;
    for (int i = 0; i < 240 * perColumn; ++i) {
        y = std::clamp(y + jump(random), -20, kSide + 20);  // some points leave the plot
        points.emplace_back(20 + i / perColumn, y);
    }
    return points;
}

TEST(CurveReductionTest, ReducedCurvePaintsExactlyThePixelsOfEveryPoint)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        for (int perColumn : {1, 2, 7, 50}) {
            const std::vector<QPoint> points = DenseCurve(seed, perColumn);
            const std::vector<QPoint> reduced = Reduced(points);
            EXPECT_LE(reduced.size(), 4u * 240u);
            for (int width : {1, 3}) {
                EXPECT_EQ(Difference(Painted(points, width), Painted(reduced, width)), "same")
                    << "seed " << seed << ", " << perColumn << " per column, width " << width;
            }
        }
    }
}

TEST(CurveReductionTest, LogCurveReducedPerColumnPaintsLikeEveryRecord)
{
    test::TemporaryFolder folder;
    const std::string path = folder.Path("dense.leq");
    test::SampleLog sample = test::MakeSampleLog(test::SampleShape::Environmental, 20000, 0, 0);
    sample.records[500].maxLevel = std::numeric_limits<float>::quiet_NaN();  // a damaged record
    sample.records[9000].maxLevel = 1e30f;
    ASSERT_TRUE(test::WriteSampleLog(sample, path));
    CLeqData log;
    bool noData = false;
    ASSERT_TRUE(log.Load(path, noData));

    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    // Records to 7011 s, about 25 per column.
    const PlotMapping mapping({10, 10, kSide - 10, kSide - 10}, 100, 0, 0, 20000 * 100.0 / 280);
    const GraphPaintContext ctx(painter, FontScale{}, mapping);
    const VisibleColumns columns = VisibleColumnsOf(log, ctx, VisibleBoundsOf(0, 7000));
    const CurveStyle curve{CurveValue::MaxLevel, 0, Qt::red, 1, 1, Qt::SolidLine};
    const std::vector<QPoint> reduced = CurvePoints(log, ctx, columns, curve);

    std::vector<QPoint> every;
    for (const LogRecord& r : log.Records()) {
        if (VisibleBoundsOf(0, 7000).Contains(r.time)) {
            every.emplace_back(ctx.mapping.X(r.time), ctx.mapping.Y(r.maxLevel));
        }
    }
    EXPECT_LT(reduced.size() * 5, every.size());  // about 25 records per column
    // Both drawn with the test's own mapping frame; the points are already in pixels.
    EXPECT_EQ(Difference(Painted(every, 1), Painted(reduced, 1)), "same");
    EXPECT_EQ(Difference(Painted(every, 3), Painted(reduced, 3)), "same");
}

// The curve painted by stroking every segment of it, shifted as the graph shifts its copies:
// what the column spans drawn as rectangles must match.
QImage StrokedSegments(const std::vector<QPoint>& points, int width)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const PixelRect& p = kMapping.Plot();
    painter.setClipRect(p.left + 1, p.top + 1, p.Width() - 1, p.Height() - 1);
    QPen pen(QColor(220, 0, 0), 0, Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    std::vector<QLine> lines;
    for (std::size_t i = 1; i < points.size(); ++i) {
        lines.emplace_back(points[i - 1], points[i]);
    }
    for (int k = 0; k < width; ++k) {
        for (const QPoint shift : {QPoint(1, 0), QPoint(1, 1), QPoint(0, 1)}) {
            painter.save();
            painter.translate(shift + QPoint(k, k));
            painter.drawLines(lines.data(), static_cast<int>(lines.size()));
            painter.restore();
        }
    }
    return image;
}

TEST(CurveReductionTest, ColumnSpansPaintWhatStrokedSegmentsPaint)
{
    constexpr int far = 1 << 20;  // where a damaged level lands
    const std::vector<std::vector<QPoint>> cases = {
        {{50, 100}, {50, 200}},                         // one vertical segment
        {{50, 200}, {50, 100}, {50, 150}, {51, 150}},   // turns inside a column
        {{60, 150}, {60, -far}, {60, far}, {61, 140}},  // far above and below the plot
        {{5, 150}, {5, 20}, {12, 30}, {12, 25}},        // spans left of and across the clip
        {{70, 120}, {70, 120}, {71, 130}, {71, 130}},   // repeated points
        {{289, 40}, {289, 280}, {295, 100}},            // at and past the right edge
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (int width : {1, 2, 3}) {
            EXPECT_EQ(Difference(StrokedSegments(cases[i], width), Painted(cases[i], width)),
                      "same")
                << "case " << i << ", width " << width;
        }
    }
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const std::vector<QPoint> dense = DenseCurve(seed, 30);
        EXPECT_EQ(Difference(StrokedSegments(dense, 3), Painted(dense, 3)), "same")
            << "seed " << seed;
        EXPECT_EQ(Difference(StrokedSegments(dense, 3), Painted(Reduced(dense), 3)), "same")
            << "seed " << seed;
    }
}

TEST(CurveReductionTest, KeepsEntryExtremesAndExitOfEachColumn)
{
    const std::vector<QPoint> reduced =
        Reduced({{5, 50}, {5, 40}, {5, 70}, {5, 60}, {6, 60}, {6, 60}, {8, 10}});
    // Entry 50, the extreme far from the exit (40), the near one (70), exit 60.
    const std::vector<QPoint> expected = {{5, 50}, {5, 40}, {5, 70}, {5, 60}, {6, 60}, {8, 10}};
    EXPECT_EQ(reduced, expected);
    // Times that run backwards start a new column run rather than merging with the old one.
    const std::vector<QPoint> back = Reduced({{5, 1}, {6, 2}, {5, 3}});
    EXPECT_EQ(back.size(), 3u);
}

TEST(CurveReductionTest, WidthOneCurveIsShiftedOffItsExactPositions)
{
    const QRgb red = QColor(220, 0, 0).rgb();
    for (const std::vector<QPoint>& points :
         {std::vector<QPoint>{{50, 200}, {150, 130}}, std::vector<QPoint>{{40, 100}, {45, 250}},
          std::vector<QPoint>{{60, 60}, {260, 61}}}) {
        const QImage image = Painted(points, 1);
        // Every copy runs away from the start point, so that pixel is never painted. (Further
        // along, a copy of a shallow or steep stretch may cross a point's own pixel by geometry.)
        EXPECT_NE(image.pixel(points.front()), red) << points.front().x();
        for (const QPoint& p : points) {
            EXPECT_EQ(image.pixel(p + QPoint(1, 0)), red) << p.x() << "," << p.y();
            EXPECT_EQ(image.pixel(p + QPoint(1, 1)), red) << p.x() << "," << p.y();
            EXPECT_EQ(image.pixel(p + QPoint(0, 1)), red) << p.x() << "," << p.y();
        }
        EXPECT_NE(image.pixel(points.front() + QPoint(2, 2)), red);
    }
}

}  // namespace
}  // namespace quorvant
