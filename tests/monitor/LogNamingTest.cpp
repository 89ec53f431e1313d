/*
 * Checks the small calculations around a log: composing its file name, formatting elapsed time,
 * sizing averaging windows and deciding when a scheduled start is due. They are called directly,
 * without an engine or a device. The name tests pass in the file lookup as a function, and the
 * scheduler tests set the process time zone because daylight saving decides the result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "monitor/CLogScheduler.h"
#include "monitor/CSlidingRing.h"
#include "monitor/ElapsedText.h"
#include "monitor/LogFileName.h"

namespace quorvant::test {
namespace {

// Stands in for a lookup on disk. The returned check owns its set of names, so it stays valid
// after this call.
FileExistsCheck ExistingFiles(std::set<std::string> names)
{
    return [names = std::move(names)](const std::string& path) { return names.count(path) > 0; };
}

TEST(LogFileName, AppendsEventAndDateInTheGuidelinesForm)
{
    LogNameParts parts;
    parts.baseName = "C:\\logs\\Run.LEQ";
    parts.event = "Hall";
    // Both name parts are on: 1 alone adds the event, as the last case shows, and 3 adds the date
    // too.
    parts.nameFlags = 3;
    parts.year = 2009;
    parts.month = 2;
    parts.day = 9;
    std::string name;

    parts.guideline = 3;
    ASSERT_TRUE(ComposeLogFileName(parts, ExistingFiles({}), name));
    EXPECT_EQ(name, "C:\\logs\\Run - Hall - 2009-02-09.leq");

    parts.guideline = 0;
    ASSERT_TRUE(ComposeLogFileName(parts, ExistingFiles({}), name));
    EXPECT_EQ(name, "C:\\logs\\Run - Hall - Feb 9 2009.leq");

    parts.nameFlags = 1;
    ASSERT_TRUE(ComposeLogFileName(parts, ExistingFiles({}), name));
    EXPECT_EQ(name, "C:\\logs\\Run - Hall.leq");
}

TEST(LogFileName, NumbersTakenNames)
{
    LogNameParts parts;
    // A number already in the name is dropped before counting, so a taken x(3) gives the first
    // free number, x(1), and not x(4) or x(3)(1).
    parts.currentName = "/logs/x(3).leq";
    std::string name;
    ASSERT_TRUE(ComposeLogFileName(parts, ExistingFiles({"/logs/x(3).leq"}), name));
    EXPECT_EQ(name, "/logs/x(1).leq");

    parts.currentName = "/logs/day.leq";
    ASSERT_TRUE(ComposeLogFileName(
        parts, ExistingFiles({"/logs/day.leq", "/logs/day(1).leq", "/logs/day(2).leq"}), name));
    EXPECT_EQ(name, "/logs/day(3).leq");

    parts.currentName = "/logs/new.leq";
    ASSERT_TRUE(ComposeLogFileName(parts, ExistingFiles({}), name));
    EXPECT_EQ(name, "/logs/new.leq");
}

TEST(LogFileName, EventTextCannotLeaveTheFolderOrBreakTheName)
{
    LogNameParts parts;
    parts.baseName = "/logs/Run.leq";
    parts.event = "../../etc/x:y*?\"<>|\\\tz";
    parts.nameFlags = 1;
    std::string name;
    ASSERT_TRUE(ComposeLogFileName(parts, ExistingFiles({}), name));
    // Each forbidden character becomes one underscore, so the eight between y and z give eight.
    // Dots stay, since they are harmless to the path once the slashes are gone.
    EXPECT_EQ(name, "/logs/Run - .._.._etc_x_y________z.leq");
    // Position 6 is just past "/logs/", so a hit would mean the event had added a folder.
    EXPECT_EQ(name.find('/', 6), std::string::npos);
}

TEST(LogFileName, TooLongNamesFail)
{
    LogNameParts parts;
    // 6 + 240 + 4 makes 250 characters, and " - " with the event adds 23 for 273. On failure the
    // output name must stay as it was.
    parts.baseName = "/logs/" + std::string(240, 'a') + ".leq";
    parts.event = std::string(20, 'e');
    parts.nameFlags = 1;
    std::string name = "unchanged";
    EXPECT_FALSE(ComposeLogFileName(parts, ExistingFiles({}), name));
    EXPECT_EQ(name, "unchanged");

    // Numbering that would overflow the settings' name field fails too, rather than cut the name.
    LogNameParts numbered;
    // This name has 1 + 254 + 4 = 259 characters; being taken, it needs "(1)" and would grow to
    // 262.
    numbered.currentName = "/" + std::string(254, 'b') + ".leq";
    EXPECT_FALSE(ComposeLogFileName(numbered, ExistingFiles({numbered.currentName}), name));
}

TEST(ElapsedTextFormat, LeadingUnitsOnlyWhenNeeded)
{
    // Once a unit is shown, the smaller ones follow even when zero: 90000 is 86400 + 3600, hence
    // 1d01h00m00s.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "00s"}, {59, "59s"}, {61, "01m01s"}, {3661, "01h01m01s"}, {90000, "1d01h00m00s"}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(ElapsedText(seconds), text) << seconds;
    }
}

TEST(WindowLengths, RoundHalfAwayFromZeroAndNeverZero)
{
    EXPECT_EQ(WindowLength(10.0, 250), 40u);
    // 100 ms over 500 ms is 0.2 and rounds to 0, which is raised to 1 so that a window holds at
    // least one reading.
    EXPECT_EQ(WindowLength(0.1, 500), 1u);
    EXPECT_EQ(WindowLength(0.25, 500), 1u);  // 0.5 rounds up
    EXPECT_EQ(WindowLength(60.0, 125), 480u);
    EXPECT_EQ(WindowLength(0.0, 250), 1u);
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { SetZone("CET-1CEST,M3.5.0,M10.5.0/3"); }
    // The zone belongs to the whole process, so CET must not stay set for the tests that run
    // later.
    void TearDown() override { SetZone("UTC0"); }
    static void SetZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }
};

TEST_F(SchedulerTest, OddStartSecondNeverFiresAtOneSecondRate)
{
    const std::int64_t day = 1234137600;  // 2009-02-09 00:00 UTC, winter
    int fired = 0;
    // The scan covers seconds 39600 to 39699 of the day, so 39601 is passed and still does not
    // match at 1000 ms. The even 39600 does match, and at 250 ms the odd one does too.
    for (std::int64_t t = day + 39600; t < day + 39700; ++t) {
        fired += CLogScheduler::IsStartSecond(t, 39601, 1000, false) ? 1 : 0;
    }
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(CLogScheduler::IsStartSecond(day + 39600, 39600, 1000, false));
    EXPECT_TRUE(CLogScheduler::IsStartSecond(day + 39601, 39601, 250, false));
}

TEST_F(SchedulerTest, EarlyStartFiresUnderDaylightSaving)
{
    // 01:30 local on 1 January 1970 in CET is 00:30 UTC: stored 1800. On a summer day 01:30
    // local is 23:30 UTC of the day before.
    const std::int64_t summerDay = 1246406400;  // 2009-07-01 00:00 UTC
    // The two 86400 cancel, leaving 84600, which is 23:30 UTC. Summer time moves the stored 1800
    // back by 3600 to -1800, which has to wrap to 84600 to match.
    const std::int64_t at = summerDay + 86400 + 84600 - 86400;
    ASSERT_TRUE(CLogScheduler::DaylightSavingAt(at));
    EXPECT_TRUE(CLogScheduler::IsStartSecond(at, 1800, 250, CLogScheduler::DaylightSavingAt(at)));
    EXPECT_FALSE(CLogScheduler::DaylightSavingAt(1234137600));
    EXPECT_TRUE(CLogScheduler::IsStartSecond(1234137600 + 1800, 1800, 250, false));
}

TEST(SchedulerDivider, ChecksTwiceASecondOrEverySecondTick)
{
    const std::pair<std::uint32_t, int> cases[] = {{125, 4}, {250, 2}, {1000, 2}, {5000, 2}};
    for (const auto& [rate, period] : cases) {
        CLogScheduler scheduler;
        int due = 0;
        for (int tick = 0; tick < 40; ++tick) {
            // The check comes before the divider advances, so the first tick is due. 40 ticks give
            // 10 checks at 125 ms and 20 at 250 ms, both 500 ms apart; at 1000 ms they are 2 s
            // apart.
            due += scheduler.CheckDue() ? 1 : 0;
            scheduler.AdvanceDivider(rate);
        }
        EXPECT_EQ(due, 40 / period) << rate;
    }
}

}  // namespace
}  // namespace quorvant::test
