#include <gtest/gtest.h>

#include <cmath>

#include "limits/ClockJumpWatch.h"
#include "limits/DiskSpaceWatch.h"
#include "limits/MailFailureWatch.h"

namespace quorvant::test {
namespace {

using Kind = HealthChange::Kind;

// Failures in a row open the alarm at the Nth, once; any mail that goes through closes it and
// starts the count again.
TEST(MailFailureWatch, FailuresInARowOpenOnceAndASuccessCloses)
{
    MailFailureWatch watch({3, 0});
    EXPECT_FALSE(watch.Failed(0, "554 no mail today"));
    EXPECT_FALSE(watch.Failed(5, "554 no mail today"));
    EXPECT_FALSE(watch.Sent()) << "nothing was open";
    EXPECT_FALSE(watch.Failed(10, "a"));
    EXPECT_FALSE(watch.Failed(11, "b"));
    const std::optional<HealthChange> opened = watch.Failed(12, "connection\r\nrefused");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->kind, Kind::Opened);
    EXPECT_NE(opened->text.find("3 attempt(s) in a row"), std::string::npos) << opened->text;
    EXPECT_EQ(opened->text.find('\n'), std::string::npos) << "the reason stays on one line";
    EXPECT_FALSE(watch.Failed(13, "c")) << "one alarm per spell";
    EXPECT_FALSE(watch.Tick(10000));
    const std::optional<HealthChange> closed = watch.Sent();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->kind, Kind::Closed);
    EXPECT_FALSE(watch.Open());
}

// A spell timed from its first failure, also while no attempt is made.
TEST(MailFailureWatch, FailingForTheSetTimeOpensEvenBetweenAttempts)
{
    MailFailureWatch watch({0, 600});
    EXPECT_FALSE(watch.Tick(50)) << "no failure, no spell";
    EXPECT_FALSE(watch.Failed(100, "timeout"));
    EXPECT_FALSE(watch.Failed(400, "timeout"));
    EXPECT_FALSE(watch.Tick(699));
    const std::optional<HealthChange> opened = watch.Tick(700);
    ASSERT_TRUE(opened);
    EXPECT_NE(opened->text.find("for 600 s"), std::string::npos) << opened->text;
    EXPECT_NE(opened->text.find("(last: timeout)"), std::string::npos) << opened->text;
    ASSERT_TRUE(watch.Sent());
    EXPECT_FALSE(watch.Failed(800, "timeout")) << "a new spell starts at its own failure";
    EXPECT_FALSE(watch.Tick(1399));
    EXPECT_TRUE(watch.Tick(1400));
}

TEST(ClockJumpWatch, AStepEitherWayIsOneAlarmWithBothTimesAndDriftIsNone)
{
    constexpr double kStart = 1797000000.0;
    struct Case {
        const char* name;
        double step;  // seconds the wall clock is set by between two looks
        bool alarm;
    };
    const Case cases[] = {
        {"forward an hour", 3600.0, true},
        {"back 45 s", -45.0, true},
        {"exactly the threshold", 30.0, false},
        {"back just past it", -30.5, true},
    };
    for (const Case& c : cases) {
        ClockJumpWatch watch(30);
        EXPECT_FALSE(watch.Check(kStart, 1000.0)) << c.name << ": the first look has no before";
        EXPECT_FALSE(watch.Check(kStart + 1.0, 1001.0)) << c.name;
        const std::optional<ClockJumpWatch::Jump> jump = watch.Check(kStart + 2.0 + c.step, 1002.0);
        ASSERT_EQ(jump.has_value(), c.alarm) << c.name;
        if (jump) {
            EXPECT_EQ(jump->change.kind, Kind::Occurred);
            EXPECT_EQ(jump->expected, static_cast<std::int64_t>(kStart + 2.0)) << c.name;
            EXPECT_EQ(jump->shown, std::llround(kStart + 2.0 + c.step)) << c.name;
            EXPECT_NE(jump->change.text.find(c.step > 0 ? "forward" : "back"), std::string::npos);
        }
        EXPECT_FALSE(watch.Check(kStart + 3.0 + c.step, 1003.0)) << c.name << ": once per jump";
    }
    // A time service slewing the clock by half a second a look for an hour: never a jump.
    ClockJumpWatch slewed(30);
    for (int look = 0; look < 3600; ++look) {
        ASSERT_FALSE(slewed.Check(kStart + look * 1.5, look)) << look;
    }
    ClockJumpWatch off(0);
    off.Check(kStart, 0.0);
    EXPECT_FALSE(off.Check(kStart + 86400.0, 1.0));
}

// A log growing 1000 bytes a second on a disk with 23 hours left opens the alarm; space freed
// closes it; a full disk, on which the log cannot grow at all, keeps it open.
TEST(DiskSpaceWatch, HoursLeftAtTheLogsRateOpenAndCloseTheAlarm)
{
    constexpr std::uint64_t kRate = 1000;
    constexpr std::uint64_t kHour = 3600 * kRate;
    DiskSpaceWatch watch(24.0);
    EXPECT_FALSE(watch.Check(0.0, 0, 23 * kHour));
    EXPECT_FALSE(watch.Check(1.0, kRate, 23 * kHour)) << "one second is no rate yet";
    const std::optional<HealthChange> opened = watch.Check(2.0, 2 * kRate, 23 * kHour);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->kind, Kind::Opened);
    EXPECT_NE(
        opened->text.find("82.8 MB free, about 23.0 hours at the logs' current 3.6 MB an hour"),
        std::string::npos)
        << opened->text;
    EXPECT_FALSE(watch.Check(3.0, 3 * kRate, 22 * kHour)) << "still open, not told again";
    for (double now = 4.0; now < 2000.0; now += 1.0) {
        ASSERT_FALSE(watch.Check(now, 3 * kRate, 0)) << now << ": full, the log stands still";
    }
    ASSERT_TRUE(watch.Rate()) << "a log that stands still keeps a rate";
    const std::optional<HealthChange> closed = watch.Check(2000.0, 4 * kRate, 1000 * kHour);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->kind, Kind::Closed);
    EXPECT_FALSE(watch.Open());

    // A small station's figures are in kilobytes, not "0.0 MB".
    DiskSpaceWatch small(24.0);
    EXPECT_FALSE(small.Check(0.0, 0, 50'000));
    const std::optional<HealthChange> filling = small.Check(10.0, 100, 50'000);
    ASSERT_TRUE(filling);
    EXPECT_NE(
        filling->text.find("50.0 kB free, about 1.4 hours at the logs' current 36.0 kB an hour"),
        std::string::npos)
        << filling->text;
}

// The rate is that of the last quarter hour: a fast first minute does not count an hour later.
TEST(DiskSpaceWatch, TheRateFollowsTheLastQuarterHour)
{
    DiskSpaceWatch watch(1.0);
    std::uint64_t bytes = 0;
    double now = 0.0;
    for (; now < 60.0; now += 1.0) {
        watch.Check(now, bytes += 100000, 1'000'000'000'000ULL);
    }
    for (; now < 3600.0; now += 1.0) {
        watch.Check(now, bytes += 10, 1'000'000'000'000ULL);
    }
    ASSERT_TRUE(watch.Rate());
    EXPECT_NEAR(*watch.Rate(), 10.0, 0.1);
    EXPECT_FALSE(DiskSpaceWatch(0.0).Check(5.0, 1, 0)) << "0 hours: never";
}

}  // namespace
}  // namespace quorvant::test
