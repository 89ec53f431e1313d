// The remaining-Leq budget following the guideline periods of the log in force, on a
// hand-driven clock.
#include <gtest/gtest.h>

#include "MonitorFakes.h"
#include "leq/CRemainingLEQ.h"
#include "monitor/CPeriodSyncSource.h"

namespace quorvant {
namespace {

constexpr std::int64_t kMidnight = 1234137600;  // 2009-02-09 00:00:00 UTC

class PeriodSync : public testing::Test {
protected:
    PeriodSync()
    {
        settings.remainingLeqPeriodSync = 1;
        info.guideline = kGuidelineBritish;
        info.guidelineParams.british.periodLength = 900;
        clock.utc = kMidnight + 600;  // 00:10:00
    }

    // One-second intervals until the clock reads `until`.
    void RunUntil(CRemainingLEQ& budget, std::int64_t until)
    {
        while (clock.utc < until) {
            ++clock.utc;
            budget.AddInterval(80.0, 1);
        }
    }

    SettingsRecord settings = MakeDefaultSettingsRecord();
    LogInfoRecord info{};
    test::FakeClock clock;
    CPeriodSyncSource source{settings, clock, [this]() -> const LogInfoRecord& { return info; }};
};

TEST_F(PeriodSync, BudgetWindowFollowsAFifteenMinuteBritishPeriod)
{
    CRemainingLEQ budget(&source, 0);
    budget.Reset(3600, 85.0, true, 90.0, false);
    EXPECT_EQ(budget.PerformanceTime(), 900u);  // the period, not the hour asked for

    RunUntil(budget, kMidnight + 900);  // 00:15:00: the interval ending now closes the period
    EXPECT_EQ(budget.Elapsed(), 300u);
    EXPECT_EQ(budget.RemainingTimeText(), "10m00s");

    RunUntil(budget, kMidnight + 901);  // the first second of the next period starts afresh
    EXPECT_EQ(budget.Elapsed(), 1u);
    EXPECT_EQ(budget.RemainingTimeText(), "14m59s");

    RunUntil(budget, kMidnight + 1800);
    EXPECT_EQ(budget.Elapsed(), 900u);
    RunUntil(budget, kMidnight + 1801);
    EXPECT_EQ(budget.Elapsed(), 1u);
    EXPECT_EQ(budget.PerformanceTime(), 900u);
}

TEST_F(PeriodSync, WithTenSecondIntervalsThePeriodStartsWithTheFirstIntervalInsideIt)
{
    CRemainingLEQ budget(&source, 0);
    budget.Reset(3600, 85.0, true, 90.0, false);
    clock.utc = kMidnight + 895;  // intervals end at :05, so one of them spans 00:15:00
    budget.AddInterval(80.0, 10);
    clock.utc += 10;  // 00:14:55 .. 00:15:05 began in the old period
    budget.AddInterval(80.0, 10);
    EXPECT_EQ(budget.Elapsed(), 20u);
    clock.utc += 10;  // 00:15:05 .. 00:15:15 is the first interval of the new one
    budget.AddInterval(80.0, 10);
    EXPECT_EQ(budget.Elapsed(), 10u);
}

TEST_F(PeriodSync, OnlyABritishLogWithSyncOnAndAUsablePeriodIsFollowed)
{
    struct Case {
        const char* what;
        std::uint8_t syncMode;
        std::int32_t guideline;
        std::int32_t britishPeriod;
        std::int32_t industrialPeriod;
        std::uint32_t performanceTime;  // after Reset(3600, ...)
    };
    const Case cases[] = {
        {"sync on, British", 1, kGuidelineBritish, 900, 0, 900},
        {"sync on, British Industrial", 1, kGuidelineBritishIndustrial, 0, 600, 600},
        {"sync off", 0, kGuidelineBritish, 900, 0, 3600},
        {"Generic", 1, kGuidelineGeneric, 900, 0, 3600},
        {"SP-INFO", 1, kGuidelineSpInfo, 900, 0, 3600},
        {"no period length", 1, kGuidelineBritish, 0, 0, 3600},
        {"damaged period length", 1, kGuidelineBritish, -900, 0, 3600},
    };
    for (const Case& c : cases) {
        settings.remainingLeqPeriodSync = c.syncMode;
        info = LogInfoRecord{};
        info.guideline = c.guideline;
        if (c.guideline == kGuidelineBritishIndustrial) {
            info.guidelineParams.britishIndustrial.periodLength = c.industrialPeriod;
        } else {
            info.guidelineParams.british.periodLength = c.britishPeriod;
        }
        CRemainingLEQ budget(&source, 0);
        budget.Reset(3600, 85.0, true, 90.0, false);
        EXPECT_EQ(budget.PerformanceTime(), c.performanceTime) << c.what;
        RunUntil(budget, clock.utc + 1200);  // crosses a quarter hour; never divides by zero
        EXPECT_EQ(budget.PerformanceTime(), c.performanceTime) << c.what;
    }
}

TEST_F(PeriodSync, TheLogInForceDecidesAsItChanges)
{
    CRemainingLEQ budget(&source, 0);
    info.guideline = kGuidelineGeneric;
    budget.Reset(3600, 85.0, true, 90.0, false);
    RunUntil(budget, clock.utc + 5);
    EXPECT_EQ(budget.PerformanceTime(), 3600u);
    info.guideline = kGuidelineBritish;  // a British log came into force
    RunUntil(budget, clock.utc + 1);
    EXPECT_EQ(budget.PerformanceTime(), 900u);
    EXPECT_EQ(budget.Elapsed(), 1u);
}

}  // namespace
}  // namespace quorvant
