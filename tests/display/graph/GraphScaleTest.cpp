#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "display/graph/GraphScale.h"

namespace quorvant {
namespace {

struct ScaleCase {
    const char* name;
    DbScaleInputs in;
    double top;
    double bottom;
    int range;
    bool told;
};

class DbScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(DbScaleTest, TopBottomAndRange)
{
    const ScaleCase& c = GetParam();
    const DbScale scale = ComputeDbScale(c.in);
    EXPECT_DOUBLE_EQ(scale.top, c.top);
    EXPECT_DOUBLE_EQ(scale.bottom, c.bottom);
    EXPECT_EQ(scale.scaleRange, c.range);
    EXPECT_EQ(scale.scaleRangeChanged, c.told);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DbScaleTest,
    testing::Values(
        // The empty log's display defaults.
        ScaleCase{"EmptyLog", {90, 50, 100, false, -1, -1}, 100, 40, -1, false},
        // Two dB of headroom: 98 fits under 100, 98.5 does not.
        ScaleCase{"Headroom", {98.5, 50, 0, false, -1, -1}, 110, 40, -1, false},
        ScaleCase{"LowestNeedsRoom", {88, 41.9, 0, false, -1, -1}, 90, 30, -1, false},
        // The peak flag without a higher peak leaves the scale to Lmax.
        ScaleCase{"PeakNotHigher", {90, 50, 85, true, -1, -1}, 100, 40, -1, false},
        ScaleCase{"PeakHigher", {90, 50, 125, true, -1, -1}, 130, 40, -1, false},
        // Scale Top 30 with Range 50: the bottom rises to 0, the range becomes 30.
        ScaleCase{"TopBelowRange", {90, 50, 100, false, 30, 50}, 30, 0, 30, true},
        // A range no list entry matches that still fits stays as set.
        ScaleCase{"RangeKept", {90, 50, 100, false, 100, 45}, 100, 55, 45, false},
        // A span no list entry matches turns the range to automatic.
        ScaleCase{"RangeToAuto", {90, 50, 100, false, 25, 37}, 25, 8, -1, true},
        ScaleCase{"NegativeLevels", {-5, -20, 0, false, -1, -1}, 10, 0, -1, false},
        // A damaged extreme gives a huge scale rather than a hang.
        ScaleCase{"HugeExtreme",
                  {1e30, 50, 0, false, -1, -1},
                  10.0 * std::ceil((1e30 + 2) / 10),
                  0,
                  -1,
                  false}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(TimeWindowTest, EmptyAndOneRecordLogsShowTenSeconds)
{
    for (std::size_t count : {0u, 1u}) {
        const TimeWindow window = ComputeTimeWindow({false, 0, 0, false, 0, count, 5.0});
        EXPECT_DOUBLE_EQ(window.start, 0.0);
        EXPECT_DOUBLE_EQ(window.end, 10.0);
    }
}

TEST(TimeWindowTest, LiveLogShowsTheNewestRecordsOnly)
{
    const TimeWindow live = ComputeTimeWindow({false, 0, 0, true, 900, 2000, 2000.0});
    EXPECT_DOUBLE_EQ(live.start, 1100.0);
    EXPECT_DOUBLE_EQ(live.end, 2000.0);
    // Not live: the visible time does not apply; early in a log the start stays at 0.
    EXPECT_DOUBLE_EQ(ComputeTimeWindow({false, 0, 0, false, 900, 2000, 2000.0}).start, 0.0);
    EXPECT_DOUBLE_EQ(ComputeTimeWindow({false, 0, 0, true, 900, 300, 300.0}).start, 0.0);
    // A zoom wins over everything else.
    const TimeWindow zoomed = ComputeTimeWindow({true, 50, 70, true, 900, 2000, 2000.0});
    EXPECT_DOUBLE_EQ(zoomed.start, 50.0);
    EXPECT_DOUBLE_EQ(zoomed.end, 70.0);
}

TEST(TimeAxisStepsTest, LabelsAtLeastThreeTextHeightsApart)
{
    // 1400 px for an hour: 60 s is 23 px, 120 s is 47 px > 3 x 15.
    const TimeAxisSteps hour = ComputeTimeAxisSteps(1400.0 / 3600.0, 15);
    EXPECT_DOUBLE_EQ(hour.labelStep, 120.0);
    EXPECT_DOUBLE_EQ(hour.tickStep, 120.0);  // 23 px half steps are not above 30
    // 10 s over 1400 px: 5 s is 700 px, half steps 350 px carry every second label.
    const TimeAxisSteps tenSeconds = ComputeTimeAxisSteps(140.0, 15);
    EXPECT_DOUBLE_EQ(tenSeconds.labelStep, 5.0);
    EXPECT_DOUBLE_EQ(tenSeconds.tickStep, 2.5);
    EXPECT_TRUE(tenSeconds.labelEverySecondTick);
    // A week on 1400 px: no step is wide enough, an hour it is.
    EXPECT_DOUBLE_EQ(ComputeTimeAxisSteps(1400.0 / 604800.0, 15).labelStep, 3600.0);
}

}  // namespace
}  // namespace quorvant
