/*
 * Checks the level statistics of CLeqData against hand-computed energy means, then the accumulator
 * behind such sums and the duration and clock texts. The fixtures fill a small log whose stored
 * session level differs from the mean of its records, so a test can tell a returned stored value
 * from a computed one. Spans are named by record times, while rolling levels take a record index
 * and a number of seconds. The period tests depend on which settings block is filled: calls with
 * false use CurrentInfo, calls with true use LogInfo, and some tests copy the first into the
 * second before recomputing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

#include "LeqTestSupport.h"
#include "leq/LogTimeText.h"
#include "leq/SpanAccumulator.h"

namespace quorvant {
namespace {

using test::TestLog;

// Averages powers, not decibels: 70 and 80 dB give (1e7 + 1e8) / 2 = 5.5e7, or 77.40 dB. Levels
// weigh the same, so the result fits only records of equal duration, and the list must not be
// empty.
double EnergyMean(std::initializer_list<double> levels)
{
    double sum = 0.0;
    for (double level : levels) {
        sum += std::pow(10.0, level / 10.0);
    }
    return 10.0 * std::log10(sum / static_cast<double>(levels.size()));
}

// Records at 1..4 s with interval Leqs 60, 70, 80, 90 dB.
class SpanLeqTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const float levels[] = {60.0f, 70.0f, 80.0f, 90.0f};
        for (std::uint32_t i = 0; i < 4; ++i) {
            // The energy mean of the four levels is about 84.44 dB, so the session value of 85.5
            // cannot be mistaken for it. The last two arguments are the highest level and the
            // peak, both rising by 1 dB per record.
            log.Add(i + 1, levels[i], 1.0f, 85.5f, 61.0f + i, 81.0f + i);
        }
    }
    TestLog log;
};

TEST_F(SpanLeqTest, FirstRecordOnlySeedsTheSpan)
{
    double leq = 0.0, highest = 0.0, peak = 0.0;
    ASSERT_TRUE(log.SpanLeq(leq, 1, 3, 0.0, &highest, &peak));
    EXPECT_NEAR(leq, EnergyMean({70.0, 80.0}), 1e-9);
    EXPECT_NEAR(leq, 77.40, 0.005);
    // The seed record counts for the highest level but not for the peak.
    EXPECT_EQ(highest, 63.0);
    EXPECT_EQ(peak, 83.0);
    // The first entry is the seed's own level, but the second is 70 and not a mean of 60 and 70:
    // the seed drops out once a later record is folded in.
    EXPECT_FLOAT_EQ(log.SpanSeries()[0], 60.0f);
    EXPECT_FLOAT_EQ(log.SpanSeries()[1], 70.0f);
    EXPECT_NEAR(log.SpanSeries()[2], leq, 1e-4);
}

// With the same time at both ends there is no later record to replace the seed, so its own 70 dB
// is used, plus 1.5.
TEST_F(SpanLeqTest, OneRecordSpanGivesItsIntervalLeqPlusCorrection)
{
    double leq = 0.0;
    ASSERT_TRUE(log.SpanLeq(leq, 2, 2, 1.5));
    EXPECT_DOUBLE_EQ(leq, 71.5);
}

TEST_F(SpanLeqTest, WholeLogReturnsStoredSessionLeqWithoutCorrection)
{
    double leq = 0.0, highest = 0.0, peak = 0.0;
    ASSERT_TRUE(log.SpanLeq(leq, 1, 4, 3.0, &highest, &peak));
    EXPECT_EQ(leq, 85.5);
    EXPECT_EQ(highest, 64.0);
    EXPECT_EQ(peak, 84.0);

    // A stored session level of 0 counts as no result, so the whole-log span fails even though
    // both records hold 60 dB.
    TestLog silent;
    silent.Add(1, 60.0f, 1.0f, 0.0f);
    silent.Add(2, 60.0f, 1.0f, 0.0f);
    EXPECT_FALSE(silent.SpanLeq(leq, 1, 2, 0.0));
}

TEST_F(SpanLeqTest, SpanOutsideTheLogFails)
{
    // One span starts before the first record and the other ends after the last. Failure still
    // overwrites the outputs, with 0 for the level and -200 for the highest.
    for (auto [from, to] : {std::pair{0u, 3u}, std::pair{2u, 5u}}) {
        double leq = 1.0, highest = 1.0;
        EXPECT_FALSE(log.SpanLeq(leq, from, to, 0.0, &highest)) << from << ".." << to;
        EXPECT_EQ(leq, 0.0);
        EXPECT_EQ(highest, -200.0);
    }
    TestLog single;
    single.Add(1, 60.0f, 1.0f, 60.0f);
    double leq = 0.0;
    // A log of one record has no span at all, unlike a one-record span inside a longer log.
    EXPECT_FALSE(single.SpanLeq(leq, 1, 1, 0.0));
}

TEST_F(SpanLeqTest, RecordsEditedInPlaceAreSeenByTheWholeLogSpan)
{
    // Index 1 is the record at time 2. Its new maximum must show up although nothing is told of
    // the edit, so the whole-log path cannot rely on a highest level saved when records were
    // added.
    log.MutableRecords()[1].maxLevel = 99.0f;
    double leq = 0.0, highest = 0.0;
    ASSERT_TRUE(log.SpanLeq(leq, 1, 4, 0.0, &highest));
    EXPECT_EQ(highest, 99.0);
}

TEST(RollingLeqTest, CoversTheLastSecondsSeededByTheRecordBefore)
{
    TestLog log;
    for (std::uint32_t t = 1; t <= 10; ++t) {
        log.Add(t, 50.0f + t, 1.0f, 70.0f);
    }
    log.MutableHeader().leqCorrection = 0.5;
    // Three seconds up to record 9 (time 10): records at 8, 9 and 10 after the seed at 7.
    EXPECT_NEAR(log.RollingLeq(9, 3), EnergyMean({58.0, 59.0, 60.0}) + 0.5, 1e-9);
    // Longer than the log: the span starts at record 0 and covers the whole log.
    EXPECT_EQ(log.RollingLeq(9, 100), 70.0);
    // Index 10 is one past the last record and gives 0 instead of a level.
    EXPECT_EQ(log.RollingLeq(10, 3), 0.0);

    TestLog single;
    single.Add(1, 60.0f);
    EXPECT_EQ(single.RollingLeq(0, 3), 0.0);
}

TEST(RollingLeqTest, DurationsAreRoundedHalfUp)
{
    TestLog log;
    for (std::uint32_t t = 1; t <= 6; ++t) {
        log.Add(t * 2, 50.0f + t, 1.5f, 70.0f);
    }
    // 1.5 s rounds to 2: two records reach 4 s, so the seed is the record before them.
    EXPECT_NEAR(log.RollingLeq(5, 4), EnergyMean({55.0, 56.0}), 1e-9);
}

class PeriodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log.CurrentInfo().guideline = kGuidelineBritish;
        log.CurrentInfo().guidelineParams.british.periodLength = 900;
        log.CurrentInfo().guidelineParams.british.periodPhase = 300;
    }
    TestLog log;
};

TEST_F(PeriodTest, PeriodIndexEndsPeriodsAtThePhase)
{
    // With length 900 and phase 300, period 0 runs through second 300 and period 1 through 1200.
    // The second on a boundary belongs to the period it ends.
    const std::pair<std::uint32_t, std::int64_t> cases[] = {{1, 0},    {300, 0},  {301, 1},
                                                            {1200, 1}, {1201, 2}, {0, 0}};
    for (auto [time, index] : cases) {
        EXPECT_EQ(log.PeriodIndex(time, false), index) << time;
    }
    // British Industrial records keep their period in other fields.
    log.CurrentInfo().guideline = kGuidelineBritishIndustrial;
    log.CurrentInfo().guidelineParams.britishIndustrial.periodLength = 10;
    log.CurrentInfo().guidelineParams.britishIndustrial.periodPhase = 0;
    // Phase 0: no time falls into period 0.
    EXPECT_EQ(log.PeriodIndex(10, false), 1);
    EXPECT_EQ(log.PeriodIndex(11, false), 2);
}

// A length of 0 cannot be divided by, so all times fall into period 0 and SetPeriodPhase leaves
// the phase at 300.
TEST_F(PeriodTest, DamagedPeriodLengthKeepsOnePeriod)
{
    log.CurrentInfo().guidelineParams.british.periodLength = 0;
    EXPECT_EQ(log.PeriodIndex(5000, false), 0);
    log.MutableHeader().startTime = 1000;
    log.SetPeriodPhase(false);
    EXPECT_EQ(log.CurrentInfo().guidelineParams.british.periodPhase, 300);
}

TEST_F(PeriodTest, PhaseAlignsPeriodsWithTheClock)
{
    log.MutableHeader().startTime = 1000;
    log.SetPeriodPhase(false);
    // 1000 is 100 s past a multiple of 900, so the first boundary comes 800 s into the log, at
    // clock second 1800.
    EXPECT_EQ(log.CurrentInfo().guidelineParams.british.periodPhase, 800);

    log.MutableLogInfo().guideline = kGuidelineBritishIndustrial;
    log.MutableLogInfo().guidelineParams.britishIndustrial.periodLength = 900;
    log.SetPeriodPhase(true);
    EXPECT_EQ(log.LogInfo().guidelineParams.britishIndustrial.periodPhase, 800);
}

// The level passed in is folded with the stored records of the same period, and the correction is
// added once, after the mean. With no such records the result is the level itself plus 2.
TEST_F(PeriodTest, CurrentPeriodLeqFoldsTheTrailingRunOfThePeriod)
{
    log.MutableHeader().leqCorrection = 2.0;
    EXPECT_DOUBLE_EQ(log.CurrentPeriodLeq(10, 60.0, 1.0), 62.0);  // nothing in the period yet

    log.Add(299, 50.0f);
    log.Add(300, 60.0f);
    EXPECT_NEAR(log.CurrentPeriodLeq(300, 70.0, 1.0), EnergyMean({50.0, 60.0, 70.0}) + 2.0, 1e-9);
    // Time 301 opens period 1: the earlier records do not count.
    EXPECT_DOUBLE_EQ(log.CurrentPeriodLeq(301, 70.0, 1.0), 72.0);

    log.CurrentInfo().guideline = kGuidelineGeneric;
    // The generic guideline gives no period level, whatever the records hold.
    EXPECT_EQ(log.CurrentPeriodLeq(300, 70.0, 1.0), 0.0);
}

TEST_F(PeriodTest, RecomputePeriodLeqRestartsAtEveryBoundary)
{
    // SetUp fills only CurrentInfo, while the recompute with true reads LogInfo.
    log.MutableLogInfo() = log.CurrentInfo();
    log.MutableHeader().leqCorrection = -1.0;
    log.Add(299, 50.0f);
    log.Add(300, 60.0f);
    log.Add(301, 70.0f);
    log.Add(302, 80.0f);
    log.RecomputePeriodLeq(true);
    const auto& r = log.Records();
    EXPECT_FLOAT_EQ(r[0].periodLeq, 49.0f);
    // The correction goes on the stored result and not into the running sum; otherwise the 49
    // written for the first record would lower this mean.
    EXPECT_FLOAT_EQ(r[1].periodLeq, static_cast<float>(EnergyMean({50.0, 60.0}) - 1.0));
    EXPECT_FLOAT_EQ(r[2].periodLeq, 69.0f);
    EXPECT_FLOAT_EQ(r[3].periodLeq, static_cast<float>(EnergyMean({70.0, 80.0}) - 1.0));
}

class OctaveStatisticsTest : public ::testing::Test {
protected:
    // The using-declarations make these base members public here, so the tests can fill octave
    // records directly.
    class OctaveLog : public CLeqData {
    public:
        using CLeqData::AppendRecord;
        using CLeqData::MutableHeader;
        using CLeqData::MutableLogInfo;
    };
    void SetUp() override
    {
        log.MutableHeader().flags = kLogFlagOctave;
        for (std::uint32_t t = 1; t <= 4; ++t) {
            OctaveLogRecord r{};
            r.time = t;
            r.duration = 1.0f;
            // Band 4 gets 60, 70, 80 and 90 dB, with maxima of 71 to 74 and a stored session level
            // of 88 that differs from their mean.
            r.bandIntervalLeq[4] = 50.0f + 10.0f * t;
            r.bandMax[4] = 70.0f + t;
            r.bandSessionLeq[4] = 88.0f;
            log.AppendRecord(r);
        }
    }
    OctaveLog log;
};

TEST_F(OctaveStatisticsTest, BandSpanLeqUsesTheBandValues)
{
    double leq = 0.0, highest = 0.0;
    ASSERT_TRUE(log.BandSpanLeq(4, leq, 1, 3, 0.5, &highest));
    EXPECT_NEAR(leq, EnergyMean({70.0, 80.0}) + 0.5, 1e-9);
    EXPECT_EQ(highest, 73.0);  // the seed record's maximum counts
    ASSERT_TRUE(log.BandSpanLeq(4, leq, 1, 4, 0.5, &highest));
    EXPECT_EQ(leq, 88.0);
    EXPECT_EQ(highest, 74.0);
    // Band 11 is refused over a span that works for band 4; below, a log without octave records is
    // refused for band 4 as well.
    EXPECT_FALSE(log.BandSpanLeq(11, leq, 1, 3, 0.0));

    TestLog plain;
    plain.Add(1, 60.0f);
    plain.Add(2, 60.0f);
    EXPECT_FALSE(plain.BandSpanLeq(4, leq, 1, 2, 0.0));
}

TEST_F(OctaveStatisticsTest, BandPeriodValuesNeedBritishIndustrialAndTheBandFlag)
{
    auto& params = log.CurrentInfo().guidelineParams.britishIndustrial;
    log.CurrentInfo().guideline = kGuidelineBritishIndustrial;
    // Length 2 and phase 0 pair times 1 and 2, then 3 and 4, so time 5 opens a period with no
    // stored records.
    params.periodLength = 2;
    params.periodPhase = 0;
    EXPECT_EQ(log.CurrentBandPeriodLeq(4, 4, 90.0, 1.0), 0.0);  // band not chosen
    params.bandFlags[4] = 1;
    // Time 4 shares its period with the records at 3 and 4 (80 and 90 dB).
    EXPECT_NEAR(log.CurrentBandPeriodLeq(4, 4, 90.0, 1.0), EnergyMean({80.0, 90.0, 90.0}), 1e-9);
    EXPECT_DOUBLE_EQ(log.CurrentBandPeriodLeq(4, 5, 90.0, 1.0), 90.0);

    log.MutableLogInfo() = log.CurrentInfo();
    ASSERT_TRUE(log.RecomputeBandPeriodLeq(4, true));
    const auto& series = log.BandPeriodSeries(4);
    ASSERT_EQ(series.size(), 4u);
    EXPECT_FLOAT_EQ(series[1], static_cast<float>(EnergyMean({60.0, 70.0})));
    EXPECT_FLOAT_EQ(series[2], 80.0f);
}

// Series and records keep levels as floats; the cheap logarithm must land on exactly the float
// the extended-precision one gives, including levels next to a float boundary, near 0 dB and
// at the clamps.
TEST(SpanAccumulatorTest, LevelAsFloatIsTheFloatOfTheExtendedLevel)
{
    std::mt19937_64 random(22);
    std::uniform_real_distribution<double> level(-60.0, 160.0);
    std::uniform_real_distribution<double> duration(0.0, 10.0);
    const double offsets[] = {0.0, -1.25, 0.3, 97.0};
    const double seeds[] = {0.0, 1e-9, -1e-9, 380.0, -380.0, 400.0, 79.999999999};
    std::size_t checked = 0;
    for (int run = 0; run < 400; ++run) {
        SpanAccumulator span;
        // The first seven runs start from the listed edge levels, and every third run has a seed
        // of zero duration.
        span.Seed(run < 7 ? seeds[run] : level(random), run % 3 == 0 ? 0.0 : duration(random));
        for (int step = 0; step < 100; ++step) {
            // Checked before the step's Add, so step 0 covers a span that holds nothing but its
            // seed.
            for (const double offset : offsets) {
                ASSERT_EQ(span.LevelAsFloat(offset), static_cast<float>(span.Level() + offset))
                    << run << " " << step;
                ++checked;
            }
            span.Add(level(random), duration(random));
        }
    }
    // Levels right at and next to the midpoints between floats, where rounding changes.
    for (float below = 40.0f; below < 41.0f; below += 0.001f) {
        // A double holds this midpoint exactly, since it needs just one bit more than a float. The
        // slightest error in the level there can tip the conversion to the other neighbour.
        const double midpoint = 0.5 * (double{below} + double{std::nextafter(below, 50.0f)});
        for (const double nudge : {-1e-13, -1e-15, 0.0, 1e-15, 1e-13}) {
            SpanAccumulator span;
            span.Seed(0.0, 0.0);
            span.Add(midpoint + nudge, 1.0);
            ASSERT_EQ(span.LevelAsFloat(0.0), static_cast<float>(span.Level())) << below;
            ++checked;
        }
    }
    // The random runs alone make exactly 160000 checks, so the strict comparison also proves that
    // the midpoint loop ran.
    EXPECT_GT(checked, 400u * 100u * 4u);
}

TEST(LogTimeTextTest, DurationTexts)
{
    // Leading units that are zero are left out, but smaller ones stay once a larger one appears:
    // 3600 keeps its 00m00s. Days are not padded.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {5, "05s"}, {65, "01m05s"}, {3600, "01h00m00s"}, {86400 + 3661, "1d01h01m01s"}, {0, "00s"}};
    for (auto [seconds, text] : cases) {
        EXPECT_EQ(FormatLogDuration(seconds), text) << seconds;
    }
}

TEST(LogTimeTextTest, DurationZeroMeansTheLastRecordTime)
{
    TestLog log;
    log.Add(10, 50.0f);
    log.Add(3725, 50.0f);
    std::string text;
    log.FormatDuration(text, 0);
    // 3725 is the time of the last record, not the 3715 s between the two.
    EXPECT_EQ(text, "01h02m05s");
}

TEST(LogTimeTextTest, ClockTextsInEveryDateStyle)
{
    // Set before any text is formatted, because the clock texts follow the local zone and the
    // expected strings are in UTC.
    test::ScopedTimeZone utc("UTC");
    TestLog log;
    log.MutableHeader().startTime = 1715769000;  // 2024-05-15 10:30:00 UTC
    const std::tuple<std::uint32_t, bool, bool, int, const char*> cases[] = {
        {7, false, false, 0, "10:30:07"},
        {7, false, true, 0, "10:30:05"},
        {7, true, false, 3, "15 Maj 2024  10:30:07"},
        {7, true, false, 0, "May 15 2024  10:30:07"},
        {86400 * 300, true, false, 4, "11 M\xC3\xA4r 2025  10:30:00"},
        {86400 * 300, true, false, 3, "11 Mar 2025  10:30:00"},
    };
    for (auto [seconds, withDate, round, style, expected] : cases) {
        std::string text;
        log.FormatTime(text, seconds, withDate, round, style);
        EXPECT_EQ(text, expected) << seconds << " style " << style;
    }
}

TEST(LogTimeTextTest, ClockTextFollowsTheLocalZone)
{
    test::ScopedTimeZone stockholm("Europe/Stockholm");
    // Stockholm is two hours ahead of UTC on this date because of summer time.
    EXPECT_EQ(FormatLogTime(1715769000, false, false, 0), "12:30:00");
}

}  // namespace
}  // namespace quorvant
