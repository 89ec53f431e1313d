/*
 * Checks the coverage worked out for small logs against gaps known by hand. Each case lists its
 * records in short form; the one test body writes them to a log file, loads that file with the
 * real loader and compares span, measured time, overload time and gaps. Helpers build the record
 * lists, so a case reads as runs of seconds with holes between them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LeqFixtureBuilder.h"
#include "LeqTestSupport.h"
#include "leq/LogCoverage.h"
#include "leq/LogHeader.h"

namespace quorvant {
namespace {

using test::FixtureRecord;
using test::LeqFixtureBuilder;

// A record as a hand-made log states it: end time, duration, overload flag.
struct Rec {
    // The record covers the `duration` seconds before this time: {94, 74} stands for 20 to 94.
    std::uint32_t time;
    float duration = 1.0f;
    bool overload = false;
};

// Both ends are included: Run(10, 30, 10) gives records ending at 10, 20 and 30, each ten seconds
// long. The step must be at least 1, since a smaller one becomes 0 in the conversion and the loop
// would not end.
std::vector<Rec> Run(std::uint32_t first, std::uint32_t last, float step = 1.0f)
{
    std::vector<Rec> records;
    for (std::uint32_t t = first; t <= last; t += static_cast<std::uint32_t>(step)) {
        records.push_back({t, step});
    }
    return records;
}

// Appends without sorting, so the caller passes the earlier part first.
std::vector<Rec> Join(std::vector<Rec> a, const std::vector<Rec>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct CoverageCase {
    const char* name;
    double interval;  // as the information record states it
    std::vector<Rec> records;
    double from = -1.0;  // -1: the whole log
    double to = -1.0;
    // The expected results; from here on a case has to state its values, as only the span above
    // can be left at -1.
    double spanFrom, spanTo, measured, overload;
    std::vector<CoverageGap> gaps;
};

class LogCoverageTest : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(LogCoverageTest, MatchesTheKnownGaps)
{
    const CoverageCase& c = GetParam();
    LeqFixtureBuilder builder(kLogVersion43);
    builder.InfoF64(1168, c.interval);
    for (const Rec& r : c.records) {
        FixtureRecord record;
        record.time = r.time;
        record.duration = r.duration;
        record.overload = r.overload ? 1 : 0;
        builder.Add(record);
    }
    test::TempDir dir;
    CLeqData log;
    bool noData = false;
    ASSERT_TRUE(log.Load(builder.WriteTo(dir.File("gaps.leq")), noData));

    // A negative start selects the overload that finds the span itself; a span starting at 0 would
    // still count as given.
    const LogCoverage coverage = c.from < 0 ? CoverageOf(log) : CoverageOf(log, c.from, c.to);
    EXPECT_DOUBLE_EQ(coverage.from, c.spanFrom);
    EXPECT_DOUBLE_EQ(coverage.to, c.spanTo);
    EXPECT_NEAR(coverage.measured, c.measured, 1e-6);
    EXPECT_NEAR(coverage.overload, c.overload, 1e-6);
    // Stops the case here on a mismatch, because the loop indexes both lists.
    ASSERT_EQ(coverage.gaps.size(), c.gaps.size());
    for (std::size_t i = 0; i < c.gaps.size(); ++i) {
        EXPECT_NEAR(coverage.gaps[i].from, c.gaps[i].from, 1e-6) << "gap " << i;
        EXPECT_NEAR(coverage.gaps[i].to, c.gaps[i].to, 1e-6) << "gap " << i;
    }
    // An empty span has no percentage and would divide by zero below. With 26 of 100 seconds
    // measured, 26 is expected.
    if (coverage.Span() > 0) {
        EXPECT_NEAR(coverage.MeasuredPercent(), 100.0 * c.measured / (c.spanTo - c.spanFrom), 1e-9);
    }
}

std::vector<Rec> WithOverload(std::vector<Rec> records, std::vector<std::size_t> which)
{
    // The positions count from 0: in Run(1, 10), positions 2, 3 and 7 are the seconds ending at 3,
    // 4 and 8.
    for (const std::size_t i : which) {
        records[i].overload = true;
    }
    return records;
}

// In OutageOf74s, 20 + 6 records give 26 seconds, and the gap ends at 94 because the record at 95
// began there. A record claiming 74 seconds counts as one interval: 20 + 1 = 21, with the gap up
// to 93. In the ten-second log, 3 + 4 records give 70 seconds, and the record ending at 60 began
// at 50. A whole-log span starts at 0, so a first record at 5 leaves a gap from 0 to 4. Gaps are
// cut at the ends of a given span.
INSTANTIATE_TEST_SUITE_P(
    HandMadeLogs, LogCoverageTest,
    ::testing::Values(
        CoverageCase{"NoGap", 1.0, Run(1, 600), -1, -1, 0, 600, 600, 0, {}},
        CoverageCase{
            "OutageOf74s", 1.0, Join(Run(1, 20), Run(95, 100)), -1, -1, 0, 100, 26, 0, {{20, 94}}},
        // Older versions gave the whole outage to the record after it.
        CoverageCase{"OutageGivenToTheNextRecord",
                     1.0,
                     Join(Run(1, 20), {{94, 74.0f}}),
                     -1,
                     -1,
                     0,
                     94,
                     21,
                     0,
                     {{20, 93}}},
        // One missing interval is counted as not measured but is no gap.
        CoverageCase{
            "OneMissingRecordIsNoGap", 1.0, Join(Run(1, 5), Run(7, 10)), -1, -1, 0, 10, 9, 0, {}},
        CoverageCase{"TwoMissingRecordsAreAGap",
                     1.0,
                     Join(Run(1, 5), Run(8, 10)),
                     -1,
                     -1,
                     0,
                     10,
                     8,
                     0,
                     {{5, 7}}},
        CoverageCase{"TenSecondLog",
                     10.0,
                     Join(Run(10, 30, 10), Run(60, 90, 10)),
                     -1,
                     -1,
                     0,
                     90,
                     70,
                     0,
                     {{30, 50}}},
        CoverageCase{"LateFirstRecord", 1.0, Run(5, 10), -1, -1, 0, 10, 6, 0, {{0, 4}}},
        CoverageCase{"SpanInsideAGap",
                     1.0,
                     Join(Run(1, 20), Run(95, 100)),
                     10,
                     50,
                     10,
                     50,
                     10,
                     0,
                     {{20, 50}}},
        CoverageCase{
            "SpanBeyondTheLastRecord", 1.0, Run(1, 100), 90, 110, 90, 110, 10, 0, {{100, 110}}},
        CoverageCase{
            "OverloadSeconds", 1.0, WithOverload(Run(1, 10), {2, 3, 7}), -1, -1, 0, 10, 10, 3, {}},
        CoverageCase{
            "OverloadOutsideTheSpan", 1.0, WithOverload(Run(1, 10), {0, 9}), 2, 8, 2, 8, 6, 0, {}}),
    [](const ::testing::TestParamInfo<CoverageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvant
