// Which records a draw shows and how they group into pixel columns. Logs with ascending record
// times are searched rather than scanned; the answers must be those of checking every record.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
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

// Every record checked against the bounds, consecutive ones in one column joined.
VisibleColumns EveryRecordColumns(const CLeqData& log, const PlotMapping& mapping,
                                  const VisibleTimeBounds& bounds)
{
    VisibleColumns columns;
    bool inRun = false;
    for (std::size_t i = 0; i < log.RecordCount(); ++i) {
        if (!bounds.Contains(log.RecordTime(i))) {
            inRun = false;
            continue;
        }
        const int x = mapping.X(log.RecordTime(i));
        if (inRun && columns.back().x == x) {
            columns.back().last = i;
        } else {
            columns.push_back({x, i, i});
            inRun = true;
        }
    }
    return columns;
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

bool SameColumns(const VisibleColumns& a, const VisibleColumns& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ColumnRun& p, const ColumnRun& q) {
                          return p.x == q.x && p.first == q.first && p.last == q.last;
                      });
}

std::string Describe(const VisibleColumns& columns)
{
    std::string text = std::to_string(columns.size()) + " columns:";
    for (std::size_t i = 0; i < columns.size() && i < 6; ++i) {
        text += " " + std::to_string(columns[i].x) + "[" + std::to_string(columns[i].first) + ".." +
                std::to_string(columns[i].last) + "]";
    }
    return text;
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

        const VisibleColumns columns = VisibleColumnsOf(log, ctx, bounds);
        const VisibleColumns expected = EveryRecordColumns(log, mapping, bounds);
        EXPECT_TRUE(SameColumns(columns, expected))
            << w.name << ": " << Describe(columns) << " instead of " << Describe(expected);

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
