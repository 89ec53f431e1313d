// Which records a draw shows and how they group into pixel columns. Logs with ascending record
// times are searched rather than scanned; the answers must be those of checking every record.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "GraphSampleLogs.h"
#include "LiveLogTestSupport.h"
#include "ReportTestSupport.h"
#include "display/graph/GraphCurves.h"
#include "display/graph/GraphPaintContext.h"
#include "leq/CLeqData.h"
#include "leq/CLiveLog.h"

namespace quorvant {
namespace {

// What is wrong with `columns`, empty when nothing: they must hold every record inside the
// bounds exactly once, in record order, each at its own x, and no two neighbouring runs may be
// one (consecutive records in the same column).
std::string ColumnsFault(const CLeqData& log, const PlotMapping& mapping,
                         const VisibleTimeBounds& bounds, const VisibleColumns& columns)
{
    constexpr int kHidden = std::numeric_limits<int>::min();
    std::vector<int> xOf(log.RecordCount(), kHidden);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const ColumnRun& run = columns[k];
        if (run.first > run.last || run.last >= log.RecordCount() ||
            (k > 0 && run.first <= columns[k - 1].last)) {
            return "run " + std::to_string(k) + " out of order";
        }
        if (k > 0 && run.first == columns[k - 1].last + 1 && run.x == columns[k - 1].x) {
            return "runs " + std::to_string(k - 1) + " and " + std::to_string(k) + " are one";
        }
        std::fill(xOf.begin() + run.first, xOf.begin() + run.last + 1, run.x);
    }
    for (std::size_t i = 0; i < log.RecordCount(); ++i) {
        const double time = log.RecordTime(i);
        const int expected = bounds.Contains(time) ? mapping.X(time) : kHidden;
        if (xOf[i] != expected) {
            return "record " + std::to_string(i) + " at x " + std::to_string(xOf[i]) +
                   " instead of " + std::to_string(expected);
        }
    }
    return {};
}

// The times of the first and of the last (from the second on) visible record.
std::pair<std::int64_t, std::int64_t> EveryRecordFirstAndLast(const CLeqData& log,
                                                              const VisibleTimeBounds& bounds)
{
    std::vector<std::int64_t> shown;
    for (std::size_t i = 0; i < log.RecordCount(); ++i) {
        if (bounds.Contains(log.RecordTime(i))) {
            shown.push_back(log.RecordTime(i));
        }
    }
    return {shown.empty() ? -1 : shown.front(), shown.size() < 2 ? -1 : shown.back()};
}

struct Window {
    const char* name;
    double start;
    double end;
    int plotWidth;
};

// From hundreds of records per column to several columns per record, and windows that miss the
// log on either side.
const Window kWindows[] = {
    {"whole log on a wide plot", 0, 7200, 1600},
    {"whole log on a narrow plot", 0, 7200, 120},
    {"zoom of a few records per column", 1000, 1400, 300},
    {"zoom around the gap", 2900, 4200, 700},
    {"sub-second zoom", 3000.4, 3000.9, 500},
    {"before the log", -500, -20, 400},
    {"after the log", 9000, 9600, 400},
    {"window ending in the margin", -30, -9, 400},
};

void ExpectSameAsEveryRecord(const CLeqData& log)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    for (const Window& w : kWindows) {
        const PlotMapping mapping({10, 10, 10 + w.plotWidth, 300}, 100, 0, w.start, w.end);
        const GraphPaintContext ctx(painter, FontScale{}, mapping);
        const VisibleTimeBounds bounds = VisibleBoundsOf(w.start, w.end);

        EXPECT_EQ(ColumnsFault(log, mapping, bounds, VisibleColumnsOf(log, ctx, bounds)), "")
            << w.name;

        const ZoomState zoom = VisibleRecords(log, w.start, w.end, true);
        const auto [first, last] = EveryRecordFirstAndLast(log, bounds);
        EXPECT_EQ(zoom.firstVisibleTime, first) << w.name;
        EXPECT_EQ(zoom.lastVisibleTime, last) << w.name;
    }
}

TEST(VisibleRecordsTest, LoadedLogWithGapsAndUnevenSpacing)
{
    test::SampleLog sample = test::MakeSampleLog(test::SampleShape::Concert, 7200, 0, 0);
    auto& records = sample.records;
    // Twenty minutes without records, then a stretch of one record every three seconds.
    records.erase(records.begin() + 3000, records.begin() + 4200);
    for (std::size_t i = 4500; i < 5000; ++i) {
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(i),
                      records.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    }
    test::TemporaryFolder folder;
    ASSERT_TRUE(test::WriteSampleLog(sample, folder.Path("gaps.leq")));
    CLeqData log;
    bool noData = false;
    ASSERT_TRUE(log.Load(folder.Path("gaps.leq"), noData));
    ASSERT_TRUE(log.RecordTimesAscending());
    ExpectSameAsEveryRecord(log);
}

// A live log whose times went back (the computer's clock set back): every record is checked.
TEST(VisibleRecordsTest, LiveLogWhoseTimesGoBack)
{
    test::TemporaryFolder folder;
    test::FakeLiveEnvironment environment;
    CLiveLog log(environment);
    LiveLogStart start;
    start.path = folder.Path("back.leq");
    ASSERT_TRUE(log.StartLiveLog(start));
    // Ten-second records: every record is synced to disk, so few of them.
    for (std::uint32_t t = 10; t <= 4000; t += 10) {
        ASSERT_TRUE(log.AppendLiveRecord(test::IntervalAt(t, 10.0)));
    }
    for (std::uint32_t t = 2500; t <= 7200; t += 10) {
        ASSERT_TRUE(log.AppendLiveRecord(test::IntervalAt(t, 10.0)));
    }
    ASSERT_FALSE(log.RecordTimesAscending());
    ExpectSameAsEveryRecord(log);
    EXPECT_TRUE(log.StopLiveLog(1.0));
}

}  // namespace
}  // namespace quorvant
