#include "leq/CRollingSeriesBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "LeqTestSupport.h"
#include "leq/CLeqFileWriter.h"

namespace quorvant {
namespace {

using test::TestLog;

// How odd a generated log may be.
enum class Oddity {
    Regular,      // one-second records, an occasional short, long or empty interval
    Ragged,       // durations of any positive length, repeated times, gaps
    Pathological  // negative and non-finite durations, times out of order
};

struct GeneratedLog {
    std::vector<LogRecord> records;
    bool octave = false;
    double correction = 0.0;
    std::int32_t rolling = 0;
};

float PickDuration(std::mt19937& random, Oddity oddity)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float p = unit(random);
    if (oddity == Oddity::Regular) {
        return p < 0.9f ? 1.0f : (p < 0.95f ? 0.5f : (p < 0.98f ? 10.0f : 0.0f));
    }
    static const float kOdd[] = {0.0f, 0.49f, 0.5f, 0.51f, 1.5f, 2.5f, 0.001f, 7.3f, 3600.0f};
    if (oddity == Oddity::Pathological && p < 0.03f) {
        static const float kBad[] = {-1.0f, -0.4f, std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(), 3e38f};
        return kBad[random() % std::size(kBad)];
    }
    return p < 0.5f ? 1.0f : kOdd[random() % std::size(kOdd)];
}

GeneratedLog Generate(std::mt19937& random, Oddity oddity)
{
    GeneratedLog log;
    std::uniform_real_distribution<float> level(20.0f, 120.0f);
    const std::size_t count = 2 + random() % 600;
    static const std::int32_t kRolling[] = {-3, 0, 1, 2, 5, 60, 300, 100000};
    log.rolling = kRolling[random() % std::size(kRolling)];
    log.octave = random() % 4 == 0;
    // Corrections as a user types them.
    static const double kCorrections[] = {0.0, 0.5, -1.25, 0.1, 2.3, -0.7};
    log.correction = kCorrections[random() % std::size(kCorrections)];
    std::uint32_t time = random() % 3;
    for (std::size_t i = 0; i < count; ++i) {
        LogRecord record{};
        const std::uint32_t step = oddity == Oddity::Regular ? 1 : random() % 4;
        time += step;
        if (oddity == Oddity::Pathological && random() % 50 == 0 && time > 5) {
            time -= 5;
        }
        record.time = time;
        record.duration = PickDuration(random, oddity);
        record.intervalLeq = level(random);
        record.sessionLeq = random() % 10 == 0 ? -level(random) : level(random);
        record.maxLevel = record.intervalLeq + 3.0f;
        record.peak = record.maxLevel + 20.0f;
        log.records.push_back(record);
    }
    return log;
}

// The log as Load leaves it just before the rolling series is made.
void Fill(TestLog& log, const GeneratedLog& generated)
{
    log.MutableHeader().leqCorrection = generated.correction;
    if (generated.octave) {
        log.MutableHeader().flags = kLogFlagOctave;
        for (const LogRecord& record : generated.records) {
            OctaveLogRecord octave{};
            std::memcpy(&octave, &record, kBroadbandFieldsSize);
            log.MutableOctaveRecords().push_back(octave);
        }
    } else {
        log.MutableRecords() = generated.records;
    }
    log.MutableSpanSeries().assign(generated.records.size(), 0.0f);
}

// Bit for bit, so that a NaN or a negative zero counts as well.
::testing::AssertionResult SameFloats(const std::vector<float>& expected,
                                      const std::vector<float>& actual)
{
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure()
               << "sizes " << expected.size() << " and " << actual.size();
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0) {
            return ::testing::AssertionFailure()
                   << "entry " << i << ": expected " << expected[i] << ", got " << actual[i];
        }
    }
    return ::testing::AssertionSuccess();
}

struct Outcome {
    std::size_t records = 0;
    std::size_t fallbacks = 0;
};

Outcome CompareOnGeneratedLogs(Oddity oddity, unsigned seed, int logs)
{
    std::mt19937 random(seed);
    Outcome outcome;
    for (int n = 0; n < logs; ++n) {
        const GeneratedLog generated = Generate(random, oddity);
        TestLog perRecord, sliding;
        Fill(perRecord, generated);
        Fill(sliding, generated);
        CRollingSeriesBuilder(perRecord).BuildPerRecord(generated.rolling);
        CRollingSeriesBuilder builder(sliding);
        builder.Build(generated.rolling);
        const std::string where = "log " + std::to_string(n) + " of seed " + std::to_string(seed) +
                                  ", rolling " + std::to_string(generated.rolling);
        EXPECT_TRUE(SameFloats(perRecord.RollingSeries(), sliding.RollingSeries())) << where;
        EXPECT_TRUE(SameFloats(perRecord.SpanSeries(), sliding.SpanSeries())) << where;
        outcome.records += generated.records.size();
        outcome.fallbacks += builder.FallbackCount();
    }
    return outcome;
}

TEST(CRollingSeriesBuilderTest, SlidingWindowGivesThePerRecordFloatsOnRegularLogs)
{
    const Outcome outcome = CompareOnGeneratedLogs(Oddity::Regular, 1, 150);
    // The fast path must actually carry the work.
    EXPECT_LT(outcome.fallbacks * 1000, outcome.records);
}

TEST(CRollingSeriesBuilderTest, SlidingWindowGivesThePerRecordFloatsOnRaggedLogs)
{
    const Outcome outcome = CompareOnGeneratedLogs(Oddity::Ragged, 2, 250);
    EXPECT_LT(outcome.fallbacks * 1000, outcome.records);
}

TEST(CRollingSeriesBuilderTest, PathologicalLogsStillGiveThePerRecordFloats)
{
    CompareOnGeneratedLogs(Oddity::Pathological, 3, 150);
}

// Hand-made cases at the edges of the walk back and of the whole-log answer.
TEST(CRollingSeriesBuilderTest, EdgeCases)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> times;
        std::vector<float> durations;
        std::int32_t rolling;
    } cases[] = {
        {"window reaches record 0: whole log", {1, 2, 3}, {1, 1, 1}, 0},
        {"rolling equals the log length", {1, 2, 3, 4}, {1, 1, 1, 1}, 3},
        {"all times equal", {5, 5, 5, 5}, {1, 1, 1, 1}, 1},
        {"only empty intervals", {1, 2, 3, 4}, {0, 0, 0, 0}, 1},
        {"durations rounding half up",
         {1, 2, 3, 4, 5, 6},
         {0.5f, 0.49f, 0.5f, 1.5f, 0.5f, 2.5f},
         2},
        {"trailing records share the last time", {1, 2, 3, 4, 4, 4}, {1, 1, 1, 1, 1, 1}, 1},
        {"huge duration", {1, 2, 3, 4}, {1, 3e38f, 1, 1}, 2},
    };
    for (const auto& c : cases) {
        GeneratedLog generated;
        generated.rolling = c.rolling;
        generated.correction = 0.25;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            LogRecord record{};
            record.time = c.times[i];
            record.duration = c.durations[i];
            record.intervalLeq = 50.0f + 7.0f * static_cast<float>(i);
            record.sessionLeq = 60.0f;
            generated.records.push_back(record);
        }
        TestLog perRecord, sliding;
        Fill(perRecord, generated);
        Fill(sliding, generated);
        CRollingSeriesBuilder(perRecord).BuildPerRecord(c.rolling);
        CRollingSeriesBuilder(sliding).Build(c.rolling);
        EXPECT_TRUE(SameFloats(perRecord.RollingSeries(), sliding.RollingSeries())) << c.name;
        EXPECT_TRUE(SameFloats(perRecord.SpanSeries(), sliding.SpanSeries())) << c.name;
    }
}

// Through the real loader: a British file's rolling series is the per-record one.
TEST(CRollingSeriesBuilderTest, LoadedBritishLogCarriesThePerRecordSeries)
{
    test::TempDir dir;
    LogHeader header{};
    header.version = kCurrentLogVersion;
    header.startTime = 1700000000;
    header.leqCorrection = 0.7;
    LogInfoRecord info{};
    info.tag = kLogInfoTag;
    info.guideline = kGuidelineBritish;
    info.guidelineParams.british.periodLength = 900;
    info.guidelineParams.british.rollingLength = 600;
    std::vector<LogRecord> records;
    for (std::uint32_t t = 1; t <= 5000; ++t) {
        LogRecord record{};
        record.time = t;
        record.duration = 1.0f;
        record.intervalLeq = record.level = 40.0f + static_cast<float>((t * 7919) % 60);
        record.maxLevel = record.level + 2.0f;
        record.sessionLeq = 70.0f;
        record.temperature = record.humidity = record.windSpeed = record.windDirection =
            record.reserved = kNotRecorded;
        records.push_back(record);
    }
    const std::string path = dir.File("british.leq");
    ASSERT_TRUE(WriteLeqFile(path, header, info, records));
    TestLog loaded;
    bool noData = false;
    ASSERT_TRUE(loaded.Load(path, noData));
    const std::vector<float> fromLoad = loaded.RollingSeries();
    const std::vector<float> spanFromLoad = loaded.SpanSeries();
    loaded.MutableSpanSeries().assign(loaded.RecordCount(), 0.0f);
    CRollingSeriesBuilder(loaded).BuildPerRecord(600);
    EXPECT_TRUE(SameFloats(loaded.RollingSeries(), fromLoad));
    EXPECT_TRUE(SameFloats(loaded.SpanSeries(), spanFromLoad));
}

}  // namespace
}  // namespace quorvant
