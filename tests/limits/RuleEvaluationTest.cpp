#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

#include "LeqFixtureBuilder.h"
#include "LeqTestSupport.h"
#include "LimitTestSupport.h"
#include "leq/CLeqData.h"
#include "leq/LogHeader.h"
#include "limits/CProfileEvaluator.h"

namespace quorvant {
namespace {

using test::LocalMidnight;
using test::ScopedTimeZone;

LimitRule Rule(LimitMetric metric, WindowKind kind, std::uint32_t seconds, double limit,
               std::optional<double> warning = std::nullopt)
{
    LimitRule rule;
    rule.name = "rule";
    rule.metric = metric;
    rule.window = {kind, seconds};
    rule.levels = {limit, warning};
    return rule;
}

LimitProfile ProfileOf(std::vector<LimitRule> rules)
{
    LimitProfile profile;
    profile.name = "test";
    profile.rules = std::move(rules);
    return profile;
}

// One-second records from `start` (absolute), the level of each given by `levelAt(i)`.
std::vector<LimitRecord> SecondRecords(std::int64_t start, std::size_t count,
                                       const std::function<double(std::size_t)>& levelAt)
{
    std::vector<LimitRecord> records;
    for (std::size_t i = 0; i < count; ++i) {
        LimitRecord record;
        record.time = static_cast<std::uint32_t>(i + 1);
        record.absoluteTime = start + record.time;
        record.duration = 1.0;
        record.leq = record.maxLevel = record.peak = levelAt(i);
        records.push_back(record);
    }
    return records;
}

CProfileEvaluator Evaluated(const LimitProfile& profile, const std::vector<LimitRecord>& records,
                            LimitLogFacts facts = {kWeightingA, false})
{
    CProfileEvaluator evaluator(profile, facts);
    for (const LimitRecord& record : records) {
        evaluator.Add(record);
    }
    evaluator.Finish();
    return evaluator;
}

double Mean(std::initializer_list<std::pair<double, double>> levelsAndSeconds)
{
    double energy = 0.0;
    double seconds = 0.0;
    for (const auto& [level, duration] : levelsAndSeconds) {
        energy += std::pow(10.0, level / 10.0) * duration;
        seconds += duration;
    }
    return 10.0 * std::log10(energy / seconds);
}

TEST(RuleEvaluation, AStepIntoARecordLimitIsOneEpisodeWithItsPeak)
{
    const LimitProfile profile = ProfileOf({Rule(LimitMetric::LCpeak, WindowKind::Record, 0, 135)});
    const double peaks[] = {130, 136, 137.2, 135.004, 120, 140};
    const auto evaluation =
        Evaluated(profile, SecondRecords(1'000'000, 6, [&](std::size_t i) { return peaks[i]; }));
    const RuleOutcome& outcome = evaluation.Outcome(0);
    EXPECT_EQ(outcome.Max(), 140.0);
    EXPECT_EQ(outcome.MaxTime(), 6u);
    // 135.004 is reported as 135.00 dB: not above 135.
    EXPECT_EQ(outcome.AboveLimit(), 3u);
    ASSERT_EQ(outcome.Episodes().size(), 2u);
    const LimitEpisode& first = outcome.Episodes()[0];
    EXPECT_EQ(first.level, LimitEpisode::Level::Limit);
    EXPECT_EQ(first.first, 2u);
    EXPECT_EQ(first.last, 3u);
    EXPECT_NEAR(first.peak, 137.2, 1e-9);
    EXPECT_EQ(first.peakTime, 3u);
    EXPECT_EQ(outcome.Episodes()[1].first, 6u);
    EXPECT_TRUE(evaluation.AnyLimitExceeded());
}

// A loud minute inside quiet minutes: the window takes it in second by second and lets it go
// again exactly T seconds after each loud second.
TEST(RuleEvaluation, ASlidingWindowTakesInAndLetsGoOfALoudMinute)
{
    const LimitProfile profile =
        ProfileOf({Rule(LimitMetric::LAeq, WindowKind::Sliding, 300, 100, 95)});
    // Quiet (90 dB) for 600 s, loud (110 dB) for 60 s, quiet again for 600 s.
    const auto records = SecondRecords(
        2'000'000, 1260, [](std::size_t i) { return i >= 600 && i < 660 ? 110.0 : 90.0; });
    const auto evaluation = Evaluated(profile, records);
    const RuleOutcome& outcome = evaluation.Outcome(0);
    // Highest when the whole loud minute is in the window: 60 s at 110 dB, 240 s at 90 dB.
    EXPECT_NEAR(*outcome.Max(), Mean({{110, 60}, {90, 240}}), 1e-9);
    EXPECT_NEAR(*outcome.Max(), 103.18, 0.005);
    EXPECT_EQ(outcome.MaxTime(), 660u);
    // 28 loud seconds among 300 give 100.10 dB, 27 give 99.96 dB: above the limit from the 28th
    // loud second (628 s) until only 27 are left in the window (each leaves 300 s after it
    // came: at 933 s). Above the warning (95 dB) from 7 loud seconds on.
    ASSERT_GT(Mean({{110, 28}, {90, 272}}), 100.005);
    ASSERT_LT(Mean({{110, 27}, {90, 273}}), 100.0);
    ASSERT_EQ(outcome.Episodes().size(), 2u);
    const LimitEpisode& warning = outcome.Episodes()[0];
    const LimitEpisode& limit = outcome.Episodes()[1];
    EXPECT_EQ(warning.level, LimitEpisode::Level::Warning);
    EXPECT_EQ(warning.first, 607u);
    EXPECT_EQ(warning.last, 953u);
    EXPECT_EQ(limit.level, LimitEpisode::Level::Limit);
    EXPECT_EQ(limit.first, 628u);
    EXPECT_EQ(limit.last, 932u);
    EXPECT_NEAR(limit.peak, *outcome.Max(), 1e-9);
    EXPECT_EQ(outcome.AboveLimit(), 932u - 628u + 1u);
    EXPECT_EQ(outcome.AboveWarning(), 953u - 607u + 1u);
}

TEST(RuleEvaluation, AGapInTheRecordsIsNotMeasuredTime)
{
    const LimitProfile profile = ProfileOf({Rule(LimitMetric::LAeq, WindowKind::Sliding, 60, 90),
                                            Rule(LimitMetric::LAeq, WindowKind::Whole, 0, 95)});
    std::vector<LimitRecord> records =
        SecondRecords(3'000'000, 100, [](std::size_t) { return 100.0; });
    // The device was away for 400 s; the records after it are quiet.
    for (std::uint32_t t = 501; t <= 530; ++t) {
        LimitRecord record;
        record.time = t;
        record.absoluteTime = 3'000'000 + t;
        record.duration = 1.0;
        record.leq = 80.0;
        records.push_back(record);
    }
    const auto evaluation = Evaluated(profile, records);
    // Every sliding value after the gap holds only the quiet records: the loud ones left the
    // window during the gap. So the one limit episode ends at the last loud record.
    const RuleOutcome& sliding = evaluation.Outcome(0);
    ASSERT_EQ(sliding.Episodes().size(), 1u);
    EXPECT_EQ(sliding.Episodes()[0].last, 100u);
    EXPECT_EQ(sliding.AboveLimit(), 100u);
    // The whole log ends as 100 s at 100 dB and 30 s at 80 dB: the gap counts for nothing (as
    // 430 s of silence it would have brought the mean down to 93.7 dB, under the limit).
    const RuleOutcome& whole = evaluation.Outcome(1);
    ASSERT_EQ(whole.Episodes().size(), 1u);
    EXPECT_EQ(whole.Episodes()[0].last, 530u);
    EXPECT_NEAR(*whole.Max(), 100.0, 1e-9);
}

TEST(RuleEvaluation, ZeroDurationRecordsAddNothing)
{
    const LimitProfile profile = ProfileOf({Rule(LimitMetric::LAeq, WindowKind::Whole, 0, 99)});
    auto records = SecondRecords(4'000'000, 10, [](std::size_t) { return 90.0; });
    records[4].leq = 130.0;
    records[4].duration = 0.0;
    const auto evaluation = Evaluated(profile, records);
    EXPECT_NEAR(*evaluation.Outcome(0).Max(), 90.0, 1e-9);
    EXPECT_EQ(evaluation.Outcome(0).AboveLimit(), 0u);
    EXPECT_FALSE(evaluation.AnyLimitExceeded());
}

// A quiet hour after a very loud one: what leaves the window must leave no residue behind.
TEST(RuleEvaluation, TheSlidingMeanAfterALoudHourIsTheQuietHoursOwn)
{
    const LimitProfile profile =
        ProfileOf({Rule(LimitMetric::LAeq, WindowKind::Sliding, 3600, 200)});
    auto records = SecondRecords(5'000'000, 3 * 3600,
                                 [](std::size_t i) { return i < 3600 ? 140.0 : 20.0 + (i % 7); });
    CRuleEvaluator alone(profile.rules[0], {kWeightingA, false});
    LocalClock clock;
    for (const LimitRecord& record : records) {
        alone.Add(record, clock.At(record.absoluteTime - 1));
    }
    double energy = 0.0;
    for (std::size_t i = 2 * 3600; i < 3 * 3600; ++i) {
        energy += std::pow(10.0, *records[i].leq / 10.0);
    }
    EXPECT_NEAR(*alone.Current(), 10.0 * std::log10(energy / 3600.0), 1e-6);
}

TEST(RuleEvaluation, WhatTheLogDoesNotMeasureHasNoValue)
{
    const LimitProfile profile = ProfileOf({Rule(LimitMetric::LAeq, WindowKind::Whole, 0, 50),
                                            Rule(LimitMetric::LCeq, WindowKind::Whole, 0, 50),
                                            Rule(LimitMetric::Lmax, WindowKind::Record, 0, 50)});
    auto records = SecondRecords(6'000'000, 5, [](std::size_t) { return 90.0; });
    const auto cLog = Evaluated(profile, records, {kWeightingC, false});
    EXPECT_FALSE(cLog.Measured(0));
    EXPECT_FALSE(cLog.Outcome(0).Max().has_value());
    EXPECT_TRUE(cLog.Measured(1));  // a C-weighted log's interval Leq is its LCeq
    EXPECT_NEAR(*cLog.Outcome(1).Max(), 90.0, 1e-9);
    EXPECT_TRUE(cLog.Measured(2));

    const auto aLog = Evaluated(profile, records, {kWeightingA, false});
    EXPECT_TRUE(aLog.Measured(0));
    EXPECT_FALSE(aLog.Measured(1));  // no C weighting and no bands
    const auto zLog = Evaluated(profile, records, {kWeightingZ, false});
    EXPECT_FALSE(zLog.Measured(0));
    EXPECT_FALSE(zLog.Measured(1));
}

// Local clock blocks in a zone with summer time: a day of 1-s records across the autumn change,
// where 02:00..03:00 comes twice, and across the spring change, where it never comes.
TEST(RuleEvaluation, ClockBlocksFollowLocalTimeAcrossDaylightSavingChanges)
{
    const ScopedTimeZone zone("Europe/Stockholm");
    const LimitProfile profile =
        ProfileOf({Rule(LimitMetric::LAeq, WindowKind::Blocks, 1800, 100)});
    struct Case {
        int month;
        int day;
        std::size_t hours;   // real hours of records from local 01:00
        std::size_t blocks;  // clock blocks they fall in
    };
    // Autumn: 01:00 .. 04:00 local is four real hours in eight blocks (02:00 and 02:30 twice).
    // Spring: 01:00 .. 04:00 local is two real hours in four blocks.
    for (const Case c : {Case{10, 25, 4, 8}, Case{3, 29, 2, 4}, Case{6, 1, 3, 6}}) {
        const std::int64_t start = LocalMidnight(2026, c.month, c.day) + 3600;
        const auto records =
            SecondRecords(start, c.hours * 3600, [](std::size_t) { return 101.0; });
        const auto evaluation = Evaluated(profile, records);
        EXPECT_EQ(evaluation.Outcome(0).AboveLimit(), c.blocks) << c.month << "-" << c.day;
        // One episode over all of them; its peak is the block's mean.
        ASSERT_EQ(evaluation.Outcome(0).Episodes().size(), 1u);
        EXPECT_EQ(evaluation.Outcome(0).Episodes()[0].last, c.hours * 3600);
        EXPECT_NEAR(evaluation.Outcome(0).Episodes()[0].peak, 101.0, 1e-9);
    }
}

// A block holds the records that end in it: the one ending on the stroke of :30 is its last.
TEST(RuleEvaluation, ABlockEndsWithTheRecordEndingOnItsBoundary)
{
    const ScopedTimeZone zone("America/New_York");
    const LimitProfile profile = ProfileOf({Rule(LimitMetric::LAeq, WindowKind::Blocks, 1800, 99)});
    const std::int64_t start = LocalMidnight(2026, 7, 14) + 12 * 3600;
    // First block (12:00 .. 12:30): 1790 s at 90 dB, its last 10 s at 110 dB; second block quiet.
    const auto records = SecondRecords(
        start, 3600, [](std::size_t i) { return i >= 1790 && i < 1800 ? 110.0 : 90.0; });
    const auto evaluation = Evaluated(profile, records);
    const RuleOutcome& outcome = evaluation.Outcome(0);
    EXPECT_NEAR(*outcome.Max(), Mean({{110, 10}, {90, 1790}}), 1e-9);
    EXPECT_EQ(outcome.MaxTime(), 1800u);
    EXPECT_EQ(outcome.AboveLimit(), 0u);  // 91.9 dB
    EXPECT_TRUE(outcome.Episodes().empty());
}

// Day and night limits: a record is judged by the limit in force during the last second it
// covers; a block by the limit in force when it began.
TEST(RuleEvaluation, ScheduledLimitsSwitchAtLocalTimes)
{
    const ScopedTimeZone zone("Asia/Tokyo");
    LimitRule record = Rule(LimitMetric::Lmax, WindowKind::Record, 0, 0);
    record.schedule = {{7 * 3600, {99, std::nullopt}}, {22 * 3600, {95, std::nullopt}}};
    LimitRule block = Rule(LimitMetric::LAeq, WindowKind::Blocks, 3600, 0);
    block.schedule = record.schedule;
    const LimitProfile profile = ProfileOf({record, block});
    // 97 dB from 21:00 to 23:00 local.
    const std::int64_t start = LocalMidnight(2026, 2, 3) + 21 * 3600;
    const auto evaluation =
        Evaluated(profile, SecondRecords(start, 2 * 3600, [](std::size_t) { return 97.0; }));
    const RuleOutcome& records = evaluation.Outcome(0);
    ASSERT_EQ(records.Episodes().size(), 1u);
    EXPECT_EQ(records.Episodes()[0].first, 3601u);  // the record ending at 22:00:00 is daytime
    EXPECT_EQ(records.AboveLimit(), 3600u);
    const RuleOutcome& blocks = evaluation.Outcome(1);
    EXPECT_EQ(blocks.AboveLimit(), 1u);  // the 22:00 block, under the night limit
    ASSERT_EQ(blocks.Episodes().size(), 1u);
    EXPECT_EQ(blocks.Episodes()[0].first, 3601u);
    EXPECT_EQ(blocks.Episodes()[0].last, 7200u);
}

// The same records through a .leq file on disk and straight from the recording give the same
// outcomes; the file's Leq correction and its bands are read as the live log has them. A long
// log's rules take its records on threads of their own and end the same.
TEST(RuleEvaluation, ALoadedLogGivesWhatItsRecordsGaveLive)
{
    const ScopedTimeZone zone("Europe/Berlin");
    const LimitProfile profile =
        ProfileOf({Rule(LimitMetric::LAeq, WindowKind::Sliding, 60, 95, 93),
                   Rule(LimitMetric::LCeq, WindowKind::Blocks, 300, 95),
                   Rule(LimitMetric::LCpeak, WindowKind::Record, 0, 120)});
    const std::uint32_t start = static_cast<std::uint32_t>(LocalMidnight(2026, 8, 1) + 20 * 3600);
    for (const std::uint32_t count : {900u, 120000u}) {
        SCOPED_TRACE(count);
        test::LeqFixtureBuilder builder(kCurrentLogVersion);
        builder.Flags(kLogFlagOctave).StartTime(start).Weighting(kWeightingA).Corrections(2.0, 0.0);
        LogHeader header{};
        header.startTime = start;
        header.weighting = kWeightingA;
        header.leqCorrection = 2.0;
        header.flags = kLogFlagOctave;
        CProfileEvaluator live(profile, LimitFactsOf(header));
        for (std::uint32_t t = 1; t <= count; ++t) {
            test::FixtureRecord fixture;
            fixture.time = t;
            fixture.duration = 1.0f;
            fixture.intervalLeq = static_cast<float>(85.0 + 10.0 * std::sin(t / 40.0));
            fixture.peak = static_cast<float>(110.0 + 12.0 * std::sin(t / 25.0));
            fixture.maxLevel = fixture.intervalLeq + 5.0f;
            for (int band = 0; band < kBandCount; ++band) {
                fixture.bands[1][band] = band == 0 ? kUnusedBand : fixture.intervalLeq - 3.0f;
            }
            builder.Add(fixture);
            OctaveLogRecord record{};
            record.time = fixture.time;
            record.duration = fixture.duration;
            record.intervalLeq = fixture.intervalLeq;
            record.peak = fixture.peak;
            record.maxLevel = fixture.maxLevel;
            for (int band = 0; band < kBandCount; ++band) {
                record.bandIntervalLeq[band] = fixture.bands[1][band];
            }
            live.Add(LimitRecordOf(header, record));
        }
        live.Finish();
        const test::TempDir dir;
        const std::string path = builder.WriteTo(dir.File("Mätning 東京.leq"));
        CLeqData log;
        bool noData = false;
        ASSERT_TRUE(log.Load(path, noData));
        const CProfileEvaluator loaded = CProfileEvaluator::Evaluate(profile, log);
        for (std::size_t rule = 0; rule < profile.rules.size(); ++rule) {
            const RuleOutcome& a = live.Outcome(rule);
            const RuleOutcome& b = loaded.Outcome(rule);
            ASSERT_TRUE(a.Max().has_value()) << rule;
            EXPECT_EQ(a.Max(), b.Max()) << rule;
            EXPECT_EQ(a.MaxTime(), b.MaxTime()) << rule;
            EXPECT_EQ(a.AboveLimit(), b.AboveLimit()) << rule;
            EXPECT_EQ(a.AboveWarning(), b.AboveWarning()) << rule;
            ASSERT_EQ(a.Episodes().size(), b.Episodes().size()) << rule;
            EXPECT_GT(a.Episodes().size(), 0u) << rule;
            for (std::size_t i = 0; i < a.Episodes().size(); ++i) {
                const LimitEpisode& x = a.Episodes()[i];
                const LimitEpisode& y = b.Episodes()[i];
                ASSERT_TRUE(x.level == y.level && x.first == y.first && x.last == y.last &&
                            x.peak == y.peak && x.peakTime == y.peakTime)
                    << rule << ": episode " << i;
            }
        }
        // The Leq correction is in: the stored interval Leqs reach 95 dB, the corrected ones
        // 97 dB.
        EXPECT_GT(*loaded.Outcome(0).Max(), 95.0);
        EXPECT_LE(*loaded.Outcome(0).Max(), 97.0 + 1e-6);
    }
}

}  // namespace
}  // namespace quorvant
