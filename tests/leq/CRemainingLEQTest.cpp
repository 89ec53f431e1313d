/*
 * Checks the level budget of a performance: from a limit and a planned length, CRemainingLEQ works
 * out which level the rest may still reach after the intervals fed so far. Reset sets up a
 * performance, then Feed or AddInterval passes intervals, and the results are compared with energy
 * sums worked out in the test. A separate user-period window fills even while the performance
 * waits to start. Later tests cover the threshold, restarting, synchronisation with a period
 * source and the text form of time spans.
 */
#include "leq/CRemainingLEQ.h"

#include <gtest/gtest.h>

#include <cmath>

#include "leq/IPeriodSyncSource.h"

using quorvant::CRemainingLEQ;
using quorvant::IPeriodSyncSource;

namespace {

// A budget with the start-up skips already spent, so every synchronisation counts.
CRemainingLEQ MakeBudget(const IPeriodSyncSource* source = nullptr)
{
    return CRemainingLEQ(source, 0);
}

void Feed(CRemainingLEQ& budget, double level, int intervals, std::uint32_t length = 1)
{
    for (int i = 0; i < intervals; ++i) {
        budget.AddInterval(level, length);
    }
}

// The tests change the fields between calls, and the budget sees the change because it was given a
// pointer. An empty period means that synchronisation is off.
class FakeSync : public IPeriodSyncSource {
public:
    std::optional<std::uint32_t> SyncedPeriodLength() const override { return period; }
    std::int64_t Now() const override { return now; }
    std::optional<std::uint32_t> period;
    std::int64_t now = 0;
};

}  // namespace

TEST(RemainingLeq, WhatIsLeftAfterHalfThePerformance)
{
    CRemainingLEQ quiet = MakeBudget();
    quiet.Reset(3600, 85.0, false, 0.0, false);
    Feed(quiet, 82.0, 1800);
    EXPECT_NEAR(quiet.CurrentLeq(), 82.0, 1e-9);
    EXPECT_TRUE(quiet.BudgetValid());
    // The limit over 3600 s minus what 1800 s at 82 dB used, spread over the 1800 s left: 2 *
    // 3.162e8 - 1.585e8 = 4.740e8, which is 86.76 dB. It exceeds the 85 dB limit because the first
    // half was quieter.
    const double expected =
        10.0 * std::log10((std::pow(10.0, 8.5) * 3600 - std::pow(10.0, 8.2) * 1800) / 1800);
    EXPECT_NEAR(quiet.RemainingLeq(), expected, 1e-9);
    EXPECT_NEAR(quiet.RemainingLeq(), 86.76, 0.005);
    EXPECT_EQ(quiet.ElapsedText(), "30m00s");
    EXPECT_EQ(quiet.RemainingTimeText(), "30m00s");
}

TEST(RemainingLeq, UsedUpBudgetKeepsItsLastRemainingLevel)
{
    CRemainingLEQ budget = MakeBudget();
    budget.Reset(3600, 85.0, false, 0.0, false);
    // At 89 dB the whole budget lasts 3600 * 10^-0.4 = 1433.2 s, so it runs out inside this feed
    // while the performance goes on.
    Feed(budget, 89.0, 1800);  // 10^8.5 * 3600 - 10^8.9 * 1800 < 0
    EXPECT_FALSE(budget.BudgetValid());
    EXPECT_TRUE(budget.Running());
    const double lastRemaining = budget.RemainingLeq();
    EXPECT_GT(lastRemaining, 0.0);
    Feed(budget, 60.0, 100);  // quiet again: the budget stays spent
    EXPECT_FALSE(budget.BudgetValid());
    EXPECT_EQ(budget.RemainingLeq(), lastRemaining);
}

TEST(RemainingLeq, PerformanceEndsAndRestartsOnlyWhenAsked)
{
    CRemainingLEQ once = MakeBudget();
    once.Reset(20, 85.0, false, 0.0, false);
    Feed(once, 80.0, 2, 10);
    EXPECT_FALSE(once.Running());
    EXPECT_EQ(once.Elapsed(), 20u);
    Feed(once, 90.0, 1, 10);
    EXPECT_EQ(once.Elapsed(), 20u);
    EXPECT_NEAR(once.CurrentLeq(), 80.0, 1e-9);

    CRemainingLEQ again = MakeBudget();
    again.Reset(20, 85.0, true, 0.0, false);
    Feed(again, 80.0, 2, 10);
    // The third interval opens a new performance: 10 s elapsed and 90 dB, with nothing left of the
    // two intervals at 80 dB.
    Feed(again, 90.0, 1, 10);
    EXPECT_TRUE(again.Running());
    EXPECT_EQ(again.Elapsed(), 10u);
    EXPECT_NEAR(again.CurrentLeq(), 90.0, 1e-9);
}

TEST(RemainingLeq, ThresholdHoldsThePerformanceBackButNotTheUserPeriod)
{
    CRemainingLEQ budget = MakeBudget();
    budget.SetUserPeriod(60);
    budget.Reset(3600, 85.0, false, 90.0, true);
    budget.AddReading(89.9);
    Feed(budget, 70.0, 3, 10);
    EXPECT_FALSE(budget.Running());
    EXPECT_EQ(budget.Elapsed(), 0u);
    EXPECT_EQ(budget.CurrentLeq(), 0.0);
    EXPECT_EQ(budget.WindowFill(), 3u);
    EXPECT_NEAR(budget.UserPeriodLeq(), 70.0, 1e-9);

    // Reaching the threshold exactly is enough to start. Intervals from before the start are not
    // counted afterwards: the Leq is 75 dB, not a mix with 70 dB.
    budget.AddReading(90.0);
    EXPECT_TRUE(budget.Running());
    Feed(budget, 75.0, 1, 10);
    EXPECT_EQ(budget.Elapsed(), 10u);
    EXPECT_NEAR(budget.CurrentLeq(), 75.0, 1e-9);

    CRemainingLEQ restarting = MakeBudget();
    restarting.Reset(3600, 85.0, true, 90.0, true);
    Feed(restarting, 70.0, 1, 10);
    EXPECT_TRUE(restarting.Running());  // restart when finished starts it without the threshold
}

TEST(RemainingLeq, UserPeriodWindowHoldsTheLastIntervalsOnly)
{
    CRemainingLEQ budget = MakeBudget();
    // The window size is the user period divided by the interval length, 120 / 10 = 12 values.
    budget.SetUserPeriod(120);
    budget.Reset(3600, 85.0, false, 0.0, false);
    budget.AddInterval(100.0, 10);
    EXPECT_EQ(budget.WindowSize(), 12u);
    EXPECT_EQ(budget.WindowFill(), 1u);
    EXPECT_EQ(budget.UserPeriodLeq(), 100.0);

    Feed(budget, 50.0, 11, 10);  // window full: the 100 dB interval still inside
    EXPECT_EQ(budget.WindowFill(), 12u);
    EXPECT_NEAR(budget.UserPeriodLeq(),
                10.0 * std::log10((std::pow(10.0, 10.0) + 11 * std::pow(10.0, 5.0)) / 12), 1e-9);

    Feed(budget, 50.0, 1, 10);  // pushes it out
    EXPECT_NEAR(budget.UserPeriodLeq(), 50.0, 1e-9);

    budget.AddInterval(60.0, 1);  // another interval length: a new window of 120 values
    EXPECT_EQ(budget.WindowSize(), 120u);
    EXPECT_EQ(budget.WindowFill(), 1u);
    EXPECT_EQ(budget.UserPeriodLeq(), 60.0);
}

TEST(RemainingLeq, IntervalsWithoutLengthOrLongerThanTheUserPeriodAreHarmless)
{
    CRemainingLEQ budget = MakeBudget();
    budget.SetUserPeriod(5);
    budget.Reset(3600, 85.0, false, 0.0, false);
    Feed(budget, 70.0, 3, 10);  // window of 5 / 10 = 0 values
    // A length of zero must add no time, so the elapsed time stays at 3 * 10 = 30 s.
    budget.AddInterval(70.0, 0);
    EXPECT_EQ(budget.WindowSize(), 0u);
    EXPECT_EQ(budget.WindowFill(), 0u);
    EXPECT_EQ(budget.Elapsed(), 30u);
}

TEST(RemainingLeq, FollowsTheGuidelinePeriodWhenSynchronised)
{
    FakeSync sync;
    CRemainingLEQ budget(&sync);  // program start: the first two synchronisations do nothing
    sync.period = 900;
    budget.Reset(3600, 85.0, false, 0.0, false);
    budget.Reset(3600, 85.0, false, 0.0, false);
    EXPECT_EQ(budget.PerformanceTime(), 3600u);

    // The third Reset is the first that synchronises, and the source's 900 s replace the 3600 s
    // passed in.
    budget.Reset(3600, 85.0, false, 0.0, false);
    EXPECT_EQ(budget.PerformanceTime(), 900u);
    EXPECT_EQ(budget.PerformanceTimeText(), "15m00s");

    budget.SetUserPeriod(60);
    sync.now = 900 * 1000 + 500;  // mid period
    Feed(budget, 80.0, 5, 10);
    EXPECT_EQ(budget.Elapsed(), 50u);

    sync.now = 900 * 1001 + 15;  // began 5 s after a period start: the first of the new period
    budget.AddInterval(70.0, 10);
    // The interval covers seconds 5 to 15 of the new period. Performance and user window both
    // begin again with it, so neither keeps anything of the five intervals at 80 dB.
    EXPECT_EQ(budget.Elapsed(), 10u);
    EXPECT_NEAR(budget.CurrentLeq(), 70.0, 1e-9);
    EXPECT_EQ(budget.WindowFill(), 1u);
    EXPECT_EQ(budget.UserPeriodLeq(), 70.0);

    sync.period.reset();  // sync mode off: the period length stays
    budget.Reset(3600, 85.0, false, 0.0, false);
    EXPECT_EQ(budget.PerformanceTime(), 3600u);
}

TEST(RemainingLeq, FormatSpan)
{
    // Leading units that are zero are left out, while the units below the first one shown appear
    // with two digits. Days are not padded: 90061 = 86400 + 3600 + 60 + 1 gives 1d01h01m01s.
    const struct {
        std::uint64_t seconds;
        const char* text;
    } cases[] = {
        {0, "00s"},
        {5, "05s"},
        {60, "01m00s"},
        {3600, "01h00m00s"},
        {3661, "01h01m01s"},
        {86400, "1d00h00m00s"},
        {90061, "1d01h01m01s"},
        {864000, "10d00h00m00s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRemainingLEQ::FormatSpan(c.seconds), c.text) << c.seconds;
    }
}
