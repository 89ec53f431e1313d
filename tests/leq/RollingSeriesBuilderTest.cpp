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
    Uniform,      // one whole duration for every record, times rising with gaps
    Regular,      // one-second records, an occasional short, long or empty interval
    Ragged,       // durations of any positive length, repeated times, gaps
    Pathological  // negative and non-finite durations, times out of order
};

struct GeneratedLog {
    std::vector<LogRecord> records;
    bool octave = false;
    double correction = 0.0;
    std::int32_t rolling = 0;
    std::int32_t periodLength = 0;
    std::int32_t periodPhase = 0;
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
    static const std::int32_t kPeriods[] = {0, 1, 7, 60, 900};
    log.periodLength = kPeriods[random() % std::size(kPeriods)];
    log.periodPhase = static_cast<std::int32_t>(random() % 61);
    std::uint32_t time = random() % 3;
    static const float kUniformDurations[] = {1.0f, 10.0f, 3.0f};
    const float uniformDuration = kUniformDurations[random() % std::size(kUniformDurations)];
    for (std::size_t i = 0; i < count; ++i) {
        LogRecord record{};
        std::uint32_t step = oddity == Oddity::Regular ? 1 : random() % 4;
        if (oddity == Oddity::Uniform) {
            // Now and then a reading is missed: the next record comes later, as long as ever.
            step = static_cast<std::uint32_t>(uniformDuration) * (random() % 20 == 0 ? 3 : 1);
        }
        time += step;
        if (oddity == Oddity::Pathological && random() % 50 == 0 && time > 5) {
            time -= 5;
        }
        record.time = time;
        record.duration =
            oddity == Oddity::Uniform ? uniformDuration : PickDuration(random, oddity);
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
    log.MutableLogInfo().guideline = kGuidelineBritish;
    log.MutableLogInfo().guidelineParams.british.periodLength = generated.periodLength;
    log.MutableLogInfo().guidelineParams.british.periodPhase = generated.periodPhase;
    if (generated.octave) {
        log.MutableHeader().flags = kLogFlagOctave;
        for (const LogRecord& record : generated.records) {
            OctaveLogRecord octave{};
            std::memcpy(&octave, &record, kBroadbandFieldsSize);
            log.MutableOctaveRecords().push_back(octave);
        }
    } else {
        log.MutableRecords().assign(generated.records.begin(), generated.records.end());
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

std::vector<float> PeriodValues(const TestLog& log)
{
    std::vector<float> values;
    for (std::size_t i = 0; i < log.RecordCount(); ++i) {
        values.push_back(log.BroadbandRecord(i).periodLeq);
    }
    return values;
}

// The exact computations on one copy of the log, the fast pass (`builder`, made on the other copy)
// on the other.
void BuildBoth(TestLog& perRecord, CRollingSeriesBuilder& builder, std::int32_t rolling)
{
    perRecord.RecomputePeriodLeq(true);
    CRollingSeriesBuilder(perRecord).BuildPerRecord(rolling);
    builder.Build(rolling);
}

::testing::AssertionResult SameSeries(const TestLog& expected, const TestLog& actual)
{
    for (const auto& [name, same] :
         {std::pair{"rolling", SameFloats(expected.RollingSeries(), actual.RollingSeries())},
          std::pair{"span", SameFloats(expected.SpanSeries(), actual.SpanSeries())},
          std::pair{"period", SameFloats(PeriodValues(expected), PeriodValues(actual))}}) {
        if (!same) {
            return ::testing::AssertionFailure() << name << " series: " << same.message();
        }
    }
    return ::testing::AssertionSuccess();
}

struct Outcome {
    std::size_t records = 0;
    std::size_t fallbacks = 0;
    std::size_t periodFallbacks = 0;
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
        if (n % 2 == 1) {
            // What an earlier span left, negative zeros too: a walk given up must put it back.
            for (TestLog* log : {&perRecord, &sliding}) {
                std::vector<float>& span = log->MutableSpanSeries();
                for (std::size_t i = 0; i < span.size(); ++i) {
                    span[i] = i % 3 == 0 ? -0.0f : 0.25f * static_cast<float>(i);
                }
            }
        }
        CRollingSeriesBuilder builder(sliding);
        BuildBoth(perRecord, builder, generated.rolling);
        const std::string where = "log " + std::to_string(n) + " of seed " + std::to_string(seed) +
                                  ", rolling " + std::to_string(generated.rolling) + ", period " +
                                  std::to_string(generated.periodLength);
        EXPECT_TRUE(SameSeries(perRecord, sliding)) << where;
        outcome.records += generated.records.size();
        outcome.fallbacks += builder.FallbackCount();
        outcome.periodFallbacks += builder.PeriodFallbackCount();
    }
    return outcome;
}

TEST(CRollingSeriesBuilderTest, UniformLogsGiveThePerRecordFloats)
{
    const Outcome outcome = CompareOnGeneratedLogs(Oddity::Uniform, 4, 200);
    EXPECT_LT(outcome.fallbacks * 1000, outcome.records);
    EXPECT_LT(outcome.periodFallbacks * 1000, outcome.records);
}

TEST(CRollingSeriesBuilderTest, SlidingWindowGivesThePerRecordFloatsOnRegularLogs)
{
    const Outcome outcome = CompareOnGeneratedLogs(Oddity::Regular, 1, 150);
    // The fast path must actually carry the work.
    EXPECT_LT(outcome.fallbacks * 1000, outcome.records);
    EXPECT_LT(outcome.periodFallbacks * 1000, outcome.records);
}

TEST(CRollingSeriesBuilderTest, SlidingWindowGivesThePerRecordFloatsOnRaggedLogs)
{
    const Outcome outcome = CompareOnGeneratedLogs(Oddity::Ragged, 2, 250);
    EXPECT_LT(outcome.fallbacks * 1000, outcome.records);
    EXPECT_LT(outcome.periodFallbacks * 1000, outcome.records);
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
        CRollingSeriesBuilder builder(sliding);
        BuildBoth(perRecord, builder, c.rolling);
        EXPECT_TRUE(SameSeries(perRecord, sliding)) << c.name;
    }
}

GeneratedLog Segments(const std::vector<std::pair<float, std::size_t>>& segments,
                      std::int32_t rolling, double correction)
{
    GeneratedLog log;
    log.rolling = rolling;
    log.correction = correction;
    log.periodLength = 900;
    std::uint32_t time = 0;
    for (const auto& [level, count] : segments) {
        for (std::size_t k = 0; k < count; ++k) {
            LogRecord record{};
            record.time = ++time;
            record.duration = 1.0f;
            record.intervalLeq = level;
            record.sessionLeq = 70.0f;
            log.records.push_back(record);
        }
    }
    return log;
}

// Where a fast path would go wrong first: levels that land exactly on the midpoint between two
// floats, energies far apart inside one window, levels and durations at the edges of what the
// fast sums accept, long logs with gaps.
TEST(CRollingSeriesBuilderTest, HardCasesStillGiveTheExactFloats)
{
    // 40 dB and the levels near it are a quarter of a float step apart at most: a span of one
    // level plus half a float step sits exactly on a rounding boundary.
    const double halfStep = 0.5 * (std::nextafter(40.0f, 41.0f) - 40.0f);
    std::vector<std::pair<float, std::size_t>> flat;
    for (int k = 0; k < 12; ++k) {
        flat.push_back({40.0f + 0.125f * static_cast<float>(k % 5), 150 + 40 * (k % 3)});
    }
    GeneratedLog gaps = Segments({{55.0f, 12000}}, 900, 0.3);
    std::mt19937 random(7);
    for (std::size_t i = 1; i < gaps.records.size(); ++i) {
        LogRecord& record = gaps.records[i];
        record.time = gaps.records[i - 1].time + (random() % 997 == 0 ? 2000 : 1);
        record.intervalLeq = 30.0f + static_cast<float>(random() % 700) / 10.0f;
        record.duration = random() % 50 == 0 ? 0.0f : (random() % 7 == 0 ? 0.5f : 1.0f);
    }
    GeneratedLog edges = Segments({{60.0f, 400}}, 60, -0.7);
    const float kEdgeLevels[] = {399.0f,  -399.0f, 401.0f,
                                 -401.0f, 0.0f,    std::numeric_limits<float>::quiet_NaN()};
    const float kEdgeDurations[] = {1e-35f, 1e-20f, 1e6f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < edges.records.size(); i += 13) {
        edges.records[i].intervalLeq = kEdgeLevels[(i / 13) % std::size(kEdgeLevels)];
        edges.records[i + 1].duration = kEdgeDurations[(i / 13) % std::size(kEdgeDurations)];
    }
    // What the fast path must have done besides giving the exact floats.
    enum class Expect { Certified, Boundary, Either };
    const struct {
        const char* name;
        GeneratedLog log;
        Expect expect;
    } cases[] = {
        {"spans on float midpoints", Segments(flat, 60, halfStep), Expect::Boundary},
        {"midpoints, octave records",
         [&] {
             GeneratedLog log = Segments(flat, 120, halfStep);
             log.octave = true;
             return log;
         }(),
         Expect::Boundary},
        {"loud hour, then quiet",
         Segments({{130.0f, 2000}, {5.0f, 3000}, {120.0f, 1000}}, 300, 0.0), Expect::Certified},
        {"quiet, one loud second, quiet",
         Segments({{20.0f, 700}, {140.0f, 1}, {20.0f, 700}}, 60, 0.0), Expect::Certified},
        {"long log with gaps and empty intervals", gaps, Expect::Certified},
        {"levels and durations at the fast path's edges", edges, Expect::Either},
    };
    for (const auto& c : cases) {
        // Each case as it is and with an empty last interval, which takes a log whose records
        // all last one second off the uniform path and onto the sliding walk.
        GeneratedLog lastEmpty = c.log;
        lastEmpty.records.back().duration = 0.0f;
        const GeneratedLog* const variants[] = {&c.log, &lastEmpty};
        for (const GeneratedLog* log : variants) {
            const std::string name =
                std::string(c.name) + (log == &lastEmpty ? ", last interval empty" : "");
            TestLog perRecord, fast;
            Fill(perRecord, *log);
            Fill(fast, *log);
            CRollingSeriesBuilder builder(fast);
            BuildBoth(perRecord, builder, log->rolling);
            EXPECT_TRUE(SameSeries(perRecord, fast)) << name;
            if (c.expect == Expect::Boundary) {
                EXPECT_GT(builder.FallbackCount(), 0u) << name;
                EXPECT_GT(builder.PeriodFallbackCount(), 0u) << name;
            } else if (c.expect == Expect::Certified) {
                EXPECT_LT(builder.FallbackCount() * 100, log->records.size()) << name;
                EXPECT_LT(builder.PeriodFallbackCount() * 100, log->records.size()) << name;
            }
        }
    }
}

// A long uniform log is built in parts by two threads: a part's first windows and period reach
// back into the part before, rolling values and periods straddle the part boundaries, some values
// sit on float midpoints; and a record late in the log that is not uniform gives the whole log to
// the sliding walk.
TEST(CRollingSeriesBuilderTest, LongUniformLogsBuiltInPartsGiveThePerRecordFloats)
{
    const double halfStep = 0.5 * (std::nextafter(40.0f, 41.0f) - 40.0f);
    std::vector<std::pair<float, std::size_t>> segments;
    for (int k = 0; k < 400; ++k) {
        segments.push_back({40.0f + 0.125f * static_cast<float>(k % 5), 280 + 7 * (k % 11)});
    }
    GeneratedLog parts = Segments(segments, 45, halfStep);
    parts.periodLength = 7;
    parts.periodPhase = 3;
    ASSERT_GT(parts.records.size(), 120000u);
    GeneratedLog broken = parts;
    broken.records[broken.records.size() * 3 / 4].duration = 2.0f;
    GeneratedLog longPeriods = parts;
    longPeriods.periodLength = 0;  // one period for the whole log: no parts
    for (const GeneratedLog* log : {&parts, &broken, &longPeriods}) {
        TestLog perRecord, fast;
        Fill(perRecord, *log);
        Fill(fast, *log);
        CRollingSeriesBuilder builder(fast);
        BuildBoth(perRecord, builder, log->rolling);
        EXPECT_TRUE(SameSeries(perRecord, fast)) << "period " << log->periodLength;
        EXPECT_GT(builder.FallbackCount(), 0u);
    }
}

// Octave records with band levels: bands that are a multiple of 3 now and then carry a level the
// fast sums cannot take (NaN, beyond ±400 dB, the unused-band mark), the others never; session
// levels from -10 to 80 dB.
void FillBands(TestLog& log, unsigned seed)
{
    std::mt19937 levels(seed);
    const float kOddLevels[] = {std::numeric_limits<float>::quiet_NaN(), 401.0f, -401.0f,
                                kUnusedBand, 0.0f};
    for (OctaveLogRecord& record : log.MutableOctaveRecords()) {
        for (int band = 0; band < kBandCount; ++band) {
            const bool odd = band % 3 == 0 && levels() % 40 == 0;
            record.bandIntervalLeq[band] = odd ? kOddLevels[levels() % std::size(kOddLevels)]
                                               : 30.0f + static_cast<float>(levels() % 600) / 10.0f;
            record.bandSessionLeq[band] = static_cast<float>(levels() % 900) / 10.0f - 10.0f;
        }
    }
}

// The band period series of a British Industrial octave log, all chosen bands in one pass (in
// two groups at once for a long log), are the ones RecomputeBandPeriodLeq gives band by band, bit
// for bit; and the extremes of the chosen bands' session levels come out on the way.
TEST(CRollingSeriesBuilderTest, BandPeriodsAreThoseRecomputedBandByBand)
{
    std::mt19937 random(21);
    std::vector<GeneratedLog> logs;
    for (Oddity oddity : {Oddity::Uniform, Oddity::Regular, Oddity::Ragged, Oddity::Pathological}) {
        for (int n = 0; n < 12; ++n) {
            logs.push_back(Generate(random, oddity));
        }
    }
    logs.push_back(Segments({{50.0f, 130000}}, 60, 0.4));  // long enough for two groups
    logs.back().periodLength = 900;
    // One period for the whole log, whose fifth record has an odd level in every band: the
    // blocks after it are uniform, but their values stay exact.
    logs.push_back(Segments({{60.0f, 3000}}, 60, 0.0));
    logs.back().periodLength = 0;
    std::size_t values = 0;
    std::size_t fallbacks = 0;
    for (std::size_t n = 0; n < logs.size(); ++n) {
        GeneratedLog& generated = logs[n];
        generated.octave = true;
        TestLog perBand, together;
        Fill(perBand, generated);
        Fill(together, generated);
        FillBands(perBand, static_cast<unsigned>(n));
        FillBands(together, static_cast<unsigned>(n));
        if (n + 1 == logs.size()) {
            for (TestLog* log : {&perBand, &together}) {
                for (OctaveLogRecord& record : log->MutableOctaveRecords()) {
                    std::fill(std::begin(record.bandIntervalLeq), std::end(record.bandIntervalLeq),
                              55.0f);
                }
                for (int band = 0; band < kBandCount; ++band) {
                    log->MutableOctaveRecords()[4].bandIntervalLeq[band] =
                        band % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 401.0f;
                }
            }
        }
        std::uint8_t flags[kBandCount] = {};
        for (int band = 0; band < kBandCount; ++band) {
            flags[band] = band % 2 == static_cast<int>(n % 2) || random() % 3 == 0 ? 1 : 0;
            if (flags[band] != 0) {
                perBand.RecomputeBandPeriodLeq(band, true);
                values += generated.records.size();
            }
        }
        CRollingSeriesBuilder builder(together);
        double highest = 0.0;
        double lowest = 1000.0;
        builder.BuildBandPeriods(flags, highest, lowest);
        double expectedHighest = 0.0;
        double expectedLowest = 1000.0;
        for (const OctaveLogRecord& record : perBand.OctaveRecords()) {
            for (int band = 0; band < kBandCount; ++band) {
                const double session = record.bandSessionLeq[band];
                if (flags[band] != 0) {
                    expectedHighest = std::max(expectedHighest, session);
                    expectedLowest =
                        session > 0.0 ? std::min(expectedLowest, session) : expectedLowest;
                }
            }
        }
        for (int band = 0; band < kBandCount; ++band) {
            EXPECT_TRUE(SameFloats(perBand.BandPeriodSeries(band), together.BandPeriodSeries(band)))
                << "band " << band << " of log " << n << ", period " << generated.periodLength;
        }
        EXPECT_EQ(highest, expectedHighest) << "log " << n;
        EXPECT_EQ(lowest, expectedLowest) << "log " << n;
        fallbacks += builder.PeriodFallbackCount();
    }
    // An odd level leaves the rest of its period to the exact sums; the bands without any carry
    // the fast path.
    EXPECT_GT(fallbacks, 0u);
    EXPECT_LT(fallbacks * 2, values);
}

// What is odd about a British file the loader builds the series of while it reads.
enum class FileOddity {
    None,
    DamagedRecords,  // records the loader rejects, so that later ones move down as they are read
    LongRecord,      // one record lasting two seconds: the log is not uniform half way through
};

struct LoadedFileCase {
    const char* name;
    std::uint32_t records;  // from 100,000 on, the series are built on a thread of their own
    FileOddity oddity;
};

// Through the real loader, which builds the series as it reads the file: they and the period
// values are the per-record ones.
TEST(CRollingSeriesBuilderTest, LoadedBritishLogCarriesThePerRecordSeries)
{
    constexpr std::int32_t kRolling = 60;
    const LoadedFileCase cases[] = {
        {"short", 5000, FileOddity::None},
        {"long", 130000, FileOddity::None},
        {"long with damaged records", 130000, FileOddity::DamagedRecords},
        {"long, not uniform half way", 130000, FileOddity::LongRecord},
        {"short, not uniform half way", 5000, FileOddity::LongRecord},
    };
    for (const LoadedFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        LogHeader header{};
        header.version = kCurrentLogVersion;
        header.startTime = 1700000000;
        header.leqCorrection = 0.7;
        LogInfoRecord info{};
        info.tag = kLogInfoTag;
        info.guideline = kGuidelineBritish;
        info.guidelineParams.british.periodLength = 300;
        info.guidelineParams.british.rollingLength = kRolling;
        std::vector<LogRecord> records;
        std::uint32_t time = 0;
        for (std::uint32_t i = 0; i < c.records; ++i) {
            LogRecord record{};
            const bool long_ = c.oddity == FileOddity::LongRecord && i == c.records / 2;
            record.duration = long_ ? 2.0f : 1.0f;
            time += static_cast<std::uint32_t>(record.duration);
            record.time = time;
            record.intervalLeq = record.level = 40.0f + static_cast<float>((i * 7919) % 60);
            record.maxLevel = record.level + 2.0f;
            record.sessionLeq = 70.0f;
            record.temperature = record.humidity = record.windSpeed = record.windDirection =
                record.reserved = kNotRecorded;
            // Unknown flags: rejected. One in the first piece read, two in later ones.
            if (c.oddity == FileOddity::DamagedRecords &&
                (i == 1000 || i == c.records / 2 || i == c.records / 2 + 1)) {
                record.flags = 0x100;
            }
            records.push_back(record);
        }
        const std::string path = dir.File("british.leq");
        ASSERT_TRUE(WriteLeqFile(path, header, info, records));
        TestLog loaded;
        bool noData = false;
        ASSERT_TRUE(loaded.Load(path, noData));
        EXPECT_EQ(loaded.RecordCount(),
                  c.records - (c.oddity == FileOddity::DamagedRecords ? 3u : 0u));
        const std::vector<float> fromLoad = loaded.RollingSeries();
        const std::vector<float> spanFromLoad = loaded.SpanSeries();
        const std::vector<float> periodFromLoad = PeriodValues(loaded);
        loaded.MutableSpanSeries().assign(loaded.RecordCount(), 0.0f);
        loaded.RecomputePeriodLeq(true);
        CRollingSeriesBuilder(loaded).BuildPerRecord(kRolling);
        EXPECT_TRUE(SameFloats(loaded.RollingSeries(), fromLoad));
        EXPECT_TRUE(SameFloats(loaded.SpanSeries(), spanFromLoad));
        EXPECT_TRUE(SameFloats(PeriodValues(loaded), periodFromLoad));
    }
}

// A file can grow while it is read: the records read after the first pass are appended, and the
// list may move. What was built while the records stood still is then given up, and the series
// are those of the whole log all the same.
TEST(CRollingSeriesBuilderTest, BuildsBegunWhileReadingSurviveRecordsThatMoved)
{
    GeneratedLog generated = Segments({{50.0f, 3000}, {70.0f, 2000}}, 60, 0.3);
    generated.octave = true;
    TestLog expected, loading;
    Fill(expected, generated);
    Fill(loading, generated);
    FillBands(expected, 5);
    FillBands(loading, 5);
    const std::uint8_t flags[kBandCount] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0};
    for (TestLog* log : {&expected, &loading}) {
        log->MutableLogInfo().guideline = kGuidelineBritishIndustrial;
        auto& params = log->MutableLogInfo().guidelineParams.britishIndustrial;
        params.periodLength = 900;
        params.rollingLength = 60;
    }
    RecordList<OctaveLogRecord>& records = loading.MutableOctaveRecords();
    const std::vector<OctaveLogRecord> later(records.begin() + 4000, records.end());
    records.resize(4000);
    records.shrink_to_fit();
    CRollingSeriesBuilder::LoadingBuild<OctaveLogRecord> build(loading, records, 60);
    CRollingSeriesBuilder::LoadingBands bands(loading, flags);
    build.Advance(3000);
    bands.Advance(3000);
    records.insert(records.end(), later.begin(), later.end());  // more than there was room for
    double highest = 0.0;
    double lowest = 1000.0;
    if (!build.Finish()) {
        CRollingSeriesBuilder(loading).Build(60);
    }
    bands.Finish(highest, lowest);

    double expectedHighest = 0.0;
    double expectedLowest = 1000.0;
    CRollingSeriesBuilder(expected).Build(60);
    CRollingSeriesBuilder(expected).BuildBandPeriods(flags, expectedHighest, expectedLowest);
    EXPECT_TRUE(SameFloats(expected.RollingSeries(), loading.RollingSeries()));
    EXPECT_TRUE(SameFloats(expected.SpanSeries(), loading.SpanSeries()));
    for (int band = 0; band < kBandCount; ++band) {
        EXPECT_TRUE(SameFloats(expected.BandPeriodSeries(band), loading.BandPeriodSeries(band)))
            << "band " << band;
    }
    EXPECT_EQ(highest, expectedHighest);
    EXPECT_EQ(lowest, expectedLowest);
}

// While a file is read, the records after those in place hold whatever the read has not yet
// replaced: band values taken record by record must not be formed from them ahead of time.
TEST(CRollingSeriesBuilderTest, BandsBuiltWhileReadingReadOnlyTheRecordsInPlace)
{
    GeneratedLog generated = Segments({{50.0f, 4000}}, 60, 0.0);
    generated.octave = true;
    TestLog expected, loading;
    Fill(expected, generated);
    Fill(loading, generated);
    FillBands(expected, 9);
    FillBands(loading, 9);
    constexpr std::size_t kInPlace = 1000;
    // An odd level just before the records in place end, and a record without time right after
    // them: both blocks are taken record by record.
    for (TestLog* log : {&expected, &loading}) {
        log->MutableOctaveRecords()[kInPlace - 10].bandIntervalLeq[2] = 401.0f;
        log->MutableOctaveRecords()[kInPlace].duration = 0.0f;
        // Periods short enough that the odd level leaves the next one to the fast sums.
        log->MutableLogInfo().guidelineParams.british.periodLength = 100;
        log->MutableLogInfo().guidelineParams.british.periodPhase = 0;
    }
    const std::uint8_t flags[kBandCount] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    RecordList<OctaveLogRecord>& records = loading.MutableOctaveRecords();
    const std::vector<OctaveLogRecord> read(records.begin(), records.end());
    for (std::size_t j = kInPlace; j < records.size(); ++j) {
        records[j].bandIntervalLeq[2] = 90.0f;  // not read yet
    }
    CRollingSeriesBuilder::LoadingBands bands(loading, flags);
    bands.Advance(kInPlace);
    std::copy(read.begin(), read.end(), records.begin());
    double highest = 0.0;
    double lowest = 1000.0;
    bands.Finish(highest, lowest);
    expected.RecomputeBandPeriodLeq(2, true);
    EXPECT_TRUE(SameFloats(expected.BandPeriodSeries(2), loading.BandPeriodSeries(2)));
}

// Through the real loader, a British Industrial octave log long enough to be built on a thread
// of its own, with a rejected record: the chosen bands' period series are those recomputed band
// by band, and their session levels set the log's extremes.
TEST(CRollingSeriesBuilderTest, LoadedBritishIndustrialLogCarriesTheRecomputedBandSeries)
{
    test::TempDir dir;
    LogHeader header{};
    header.version = kCurrentLogVersion;
    header.startTime = 1700000000;
    header.flags = kLogFlagOctave;
    header.leqCorrection = 0.4;
    LogInfoRecord info{};
    info.tag = kLogInfoTag;
    info.guideline = kGuidelineBritishIndustrial;
    auto& params = info.guidelineParams.britishIndustrial;
    params.periodLength = 300;
    params.rollingLength = 60;
    const std::uint8_t flags[kBandCount] = {0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0};
    std::copy(std::begin(flags), std::end(flags), std::begin(params.bandFlags));
    constexpr std::uint32_t kCount = 130000;
    std::vector<OctaveLogRecord> records(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) {
        OctaveLogRecord& r = records[i];
        r = {};
        r.time = i + 1;
        r.duration = 1.0f;
        r.intervalLeq = r.level = 40.0f + static_cast<float>((i * 7919) % 30);
        r.minLevel = r.level - 3.0f;
        r.maxLevel = r.level + 2.0f;
        r.sessionLeq = 60.0f;
        for (int band = 0; band < kBandCount; ++band) {
            r.bandIntervalLeq[band] = r.intervalLeq - static_cast<float>((i * 31 + band) % 17);
            // Beyond every record's levels, both ways, so that they decide the extremes.
            r.bandSessionLeq[band] = 20.0f + static_cast<float>((i * 13 + band * 7) % 80);
        }
        r.temperature = r.humidity = r.windSpeed = r.windDirection = r.reserved = kNotRecorded;
    }
    records[kCount / 2].level = std::numeric_limits<float>::quiet_NaN();
    // Only that record carries the highest and lowest band levels: they must not count.
    records[kCount / 2].bandSessionLeq[3] = 150.0f;
    records[kCount / 2].bandSessionLeq[4] = 5.0f;
    const std::string path = dir.File("industrial.leq");
    ASSERT_TRUE(WriteLeqFile(path, header, info, records));
    TestLog loaded;
    bool noData = false;
    ASSERT_TRUE(loaded.Load(path, noData));
    ASSERT_EQ(loaded.RecordCount(), kCount - 1);
    double highest = -200.0;
    double lowest = 200.0;
    for (const OctaveLogRecord& record : loaded.OctaveRecords()) {
        for (int band = 0; band < kBandCount; ++band) {
            if (flags[band] != 0) {
                highest = std::max<double>(highest, record.bandSessionLeq[band]);
                lowest = std::min<double>(lowest, record.bandSessionLeq[band]);
            }
        }
    }
    EXPECT_EQ(loaded.HighestLevel(), highest);
    EXPECT_EQ(loaded.LowestLevel(), lowest);
    for (int band = 0; band < kBandCount; ++band) {
        if (flags[band] == 0) {
            continue;
        }
        const std::vector<float> fromLoad = loaded.BandPeriodSeries(band);
        ASSERT_EQ(fromLoad.size(), loaded.RecordCount());
        loaded.RecomputeBandPeriodLeq(band, true);
        EXPECT_TRUE(SameFloats(loaded.BandPeriodSeries(band), fromLoad)) << "band " << band;
    }
}

}  // namespace
}  // namespace quorvant
