/*
 * Checks loading of .leq logs end to end: LeqFixtureBuilder writes a file of a chosen version into
 * a temporary directory, log.Load reads it, and the records, header, information block, extremes
 * and derived series are compared with values worked out in the test. Groups of tests cover the
 * file versions, the rules for rejecting records, the boundaries of the read blocks, failures,
 * guideline-specific series and conversions, and files made by CLeqFileWriter. Several tests load
 * into the same log repeatedly, so a successful Load has to replace what was there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "LeqFixtureBuilder.h"
#include "LeqTestSupport.h"
#include "leq/CLeqFileWriter.h"
#include "leq/LogRecordReaders.h"

namespace quorvant {
namespace {

using test::FixtureRecord;
using test::LeqFixtureBuilder;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The session Leq of 55 differs from the default 50 of the level and the interval Leq, so a reader
// that mixes up the fields shows. The remaining fields keep defaults that pass the record checks.
FixtureRecord At(std::uint32_t time, float intervalLeq = 50.0f)
{
    FixtureRecord r;
    r.time = time;
    r.intervalLeq = intervalLeq;
    r.sessionLeq = 55.0f;
    return r;
}

class LeqLoadTest : public ::testing::Test {
protected:
    // Loads the builder's file; returns Load's result and fills noData.
    bool Load(const LeqFixtureBuilder& builder)
    {
        return log.Load(builder.WriteTo(dir.File("log.leq")), noData);
    }
    test::TempDir dir;
    test::TestLog log;
    bool noData = false;
};

TEST_F(LeqLoadTest, CurrentVersionLoadsWhateverTheStoredCountSays)
{
    LeqFixtureBuilder builder(kLogVersion43);
    FixtureRecord r = At(1);
    r.minLevel = 41.0f;
    r.maxLevel = 72.5f;
    r.peak = 101.0f;
    r.weather = {12.5f, 80.0f, 4.0f, 270.0f, -255.0f};
    // The stored count of 0 stands against one record in the file; the loaded header must carry
    // the count of records actually read.
    builder.StoredRecordCount(0).Flags(kLogFlagSlow | kLogFlagWeather).StartTime(1234567);
    builder.Corrections(1.25, -0.5).Weighting(kWeightingC).InfoText(136, "Event");
    ASSERT_TRUE(Load(builder.Add(r)));

    ASSERT_EQ(log.RecordCount(), 1u);
    EXPECT_EQ(log.Header().recordCount, 1u);
    EXPECT_EQ(log.Header().flags, kLogFlagSlow | kLogFlagWeather);
    EXPECT_EQ(log.Header().startTime, 1234567u);
    EXPECT_EQ(log.Header().weighting, kWeightingC);
    EXPECT_EQ(log.Header().leqCorrection, 1.25);
    EXPECT_EQ(log.Header().levelCorrection, -0.5);
    EXPECT_STREQ(log.LogInfo().event, "Event");
    const LogRecord& loaded = log.Records()[0];
    EXPECT_EQ(loaded.windDirection, 270.0f);
    EXPECT_EQ(log.HighestLevel(), 72.5);
    EXPECT_EQ(log.LowestLevel(), 41.0);
    EXPECT_EQ(log.HighestPeak(), 101.0);
    EXPECT_EQ(log.SpanSeries().size(), 1u);
    EXPECT_EQ(log.Path(), dir.File("log.leq"));
}

TEST_F(LeqLoadTest, FirstVersionGetsDurationsFromTheTimesAndNoPeakOrWeather)
{
    LeqFixtureBuilder builder(kLogVersion38);
    builder.Microphone(0.042, 2).StartTime(777);
    // This version stores no duration; it is the distance to the time before, starting from 0: 10
    // - 0, 12 - 10 and 15 - 12. The interval Leqs 61 to 63 are not written either, which is why
    // the interval Leq is expected to equal the level below.
    ASSERT_TRUE(Load(builder.Add(At(10, 61.0f)).Add(At(12, 62.0f)).Add(At(15, 63.0f))));

    ASSERT_EQ(log.RecordCount(), 3u);
    const auto& r = log.Records();
    EXPECT_EQ(r[0].duration, 10.0f);
    EXPECT_EQ(r[1].duration, 2.0f);
    EXPECT_EQ(r[2].duration, 3.0f);
    for (const LogRecord& record : r) {
        EXPECT_EQ(record.peak, 0.0f);
        EXPECT_EQ(record.periodLeq, record.sessionLeq);
        EXPECT_EQ(record.intervalLeq, record.level);  // the unused bytes are not read
        EXPECT_EQ(record.temperature, kNotRecorded);
        EXPECT_EQ(record.reserved, kNotRecorded);
    }
    // The log is held in the current form whatever the file was: the header takes the current
    // version, and the microphone class and sensitivity of the old header appear in the
    // information block.
    EXPECT_EQ(log.Header().version, kCurrentLogVersion);
    EXPECT_EQ(log.Header().startTime, 777u);
    EXPECT_EQ(log.Header().flags, 0u);
    EXPECT_EQ(log.LogInfo().tag, kLogInfoTag);
    EXPECT_EQ(log.LogInfo().micClass, 2);
    EXPECT_EQ(log.LogInfo().micSensitivity, 0.042);
    EXPECT_EQ(log.HighestPeak(), 0.0);
}

TEST_F(LeqLoadTest, ShortRecordVersionsCarryTheirIntervalLeq)
{
    // The 29-byte records of these versions hold an interval Leq but no duration or peak, so the
    // duration comes from the times, 2 - 1 = 1 s, and the peak is 0.
    for (std::uint32_t version : {kLogVersion40, kLogVersion41}) {
        LeqFixtureBuilder builder(version);
        ASSERT_TRUE(Load(builder.Add(At(1, 61.0f)).Add(At(2, 62.0f)))) << std::hex << version;
        ASSERT_EQ(log.RecordCount(), 2u);
        EXPECT_EQ(log.Records()[1].intervalLeq, 62.0f);
        EXPECT_EQ(log.Records()[1].duration, 1.0f);
        EXPECT_EQ(log.Records()[1].peak, 0.0f);
    }
}

TEST_F(LeqLoadTest, VersionWithoutWeatherBlockGetsNotRecorded)
{
    LeqFixtureBuilder plain(kLogVersion42);
    ASSERT_TRUE(Load(plain.Add(At(1)).Add(At(2))));
    ASSERT_EQ(log.RecordCount(), 2u);
    EXPECT_EQ(log.Records()[1].temperature, kNotRecorded);
    EXPECT_EQ(log.Records()[1].windDirection, kNotRecorded);

    // The octave form lacks the weather values just as the plain one does, and its bands have to
    // land in the right array: index 3 is the maximum, index 10 the last of the 11 bands.
    LeqFixtureBuilder octave(kLogVersion42);
    FixtureRecord r = At(1);
    r.bands[3][10] = 77.0f;  // bandMax of 16 kHz
    ASSERT_TRUE(Load(octave.Flags(kLogFlagOctave).Add(r).Add(At(2))));
    ASSERT_TRUE(log.IsOctave());
    ASSERT_EQ(log.RecordCount(), 2u);
    EXPECT_EQ(log.OctaveRecords()[0].bandMax[10], 77.0f);
    EXPECT_EQ(log.OctaveRecords()[0].temperature, kNotRecorded);
    EXPECT_EQ(log.OctaveRecords()[0].reserved, kNotRecorded);
}

TEST_F(LeqLoadTest, VersionWithOldHeaderButFullRecords)
{
    // A mixed layout: the 58-byte header without flags or information block, followed by 59-byte
    // records that do hold peak and weather.
    LeqFixtureBuilder builder(kLogVersion39);
    FixtureRecord r = At(1);
    r.peak = 99.0f;
    ASSERT_TRUE(Load(builder.Weighting(kWeightingZ).Corrections(0.5, 0.25).Add(r)));
    ASSERT_EQ(log.RecordCount(), 1u);
    EXPECT_EQ(log.Records()[0].peak, 99.0f);
    EXPECT_EQ(log.Records()[0].temperature, 20.0f);
    EXPECT_EQ(log.Header().weighting, kWeightingZ);
    EXPECT_EQ(log.Header().leqCorrection, 0.5);
    EXPECT_EQ(log.Header().levelCorrection, 0.25);
}

TEST_F(LeqLoadTest, RecordChecksSkipDamagedRecordsOnly)
{
    struct Case {
        const char* what;
        FixtureRecord record;
        bool accepted;
    };
    // Starts from a good record at time 2, one second after the record before it, so that the one
    // change made is the only reason for a rejection.
    auto with = [](auto change) {
        FixtureRecord r = At(2);
        change(r);
        return r;
    };
    // The level limit is strict (499.9 passes, 500 does not), but a full hour is still allowed:
    // 3601 - 1 = 3600 passes, 3602 - 1 = 3601 does not. In this record form a NaN in the session
    // Leq or the duration is let through, so code that uses these two has to expect it.
    const Case cases[] = {
        {"flags bit 2", with([](auto& r) { r.flags = 0x0004; }), true},
        {"flags bit 3", with([](auto& r) { r.flags = 0x0008; }), false},
        {"maxLevel 500", with([](auto& r) { r.maxLevel = 500.0f; }), false},
        {"maxLevel 499.9", with([](auto& r) { r.maxLevel = 499.9f; }), true},
        {"minLevel -500", with([](auto& r) { r.minLevel = -500.0f; }), false},
        {"NaN sessionLeq", with([](auto& r) { r.sessionLeq = kNaN; }), true},
        {"NaN intervalLeq", with([](auto& r) { r.intervalLeq = kNaN; }), false},
        {"infinite peak", with([](auto& r) { r.peak = INFINITY; }), false},
        {"NaN periodLeq", with([](auto& r) { r.periodLeq = kNaN; }), false},
        {"NaN humidity", with([](auto& r) { r.weather[1] = kNaN; }), false},
        {"huge reserved", with([](auto& r) { r.weather[4] = 1e30f; }), false},
        {"NaN duration", with([](auto& r) { r.duration = kNaN; }), true},
        {"time before previous", with([](auto& r) { r.time = 0; }), false},
        {"time 3600 later", with([](auto& r) { r.time = 3601; }), true},
        {"time 3601 later", with([](auto& r) { r.time = 3602; }), false},
    };
    for (const Case& c : cases) {
        LeqFixtureBuilder builder(kLogVersion43);
        ASSERT_TRUE(Load(builder.Add(At(1)).Add(c.record))) << c.what;
        EXPECT_EQ(log.RecordCount(), c.accepted ? 2u : 1u) << c.what;
    }
}

TEST_F(LeqLoadTest, OctaveAndShortFormsAlsoCheckTheDuration)
{
    // The same NaN duration that the plain 59-byte form accepts above; the octave form and the
    // 39-byte form must reject it.
    FixtureRecord bad = At(2);
    bad.duration = kNaN;
    LeqFixtureBuilder octave(kLogVersion43);
    ASSERT_TRUE(Load(octave.Flags(kLogFlagOctave).Add(At(1)).Add(bad)));
    EXPECT_EQ(log.RecordCount(), 1u);
    LeqFixtureBuilder shortForm(kLogVersion42);
    ASSERT_TRUE(Load(shortForm.Add(At(1)).Add(bad)));
    EXPECT_EQ(log.RecordCount(), 1u);
}

TEST_F(LeqLoadTest, LaterRecordsCompareWithTheLastAcceptedTime)
{
    LeqFixtureBuilder builder(kLogVersion43);
    // 4100 is 4000 s after 100 and is dropped. 3700 is then measured from 100, exactly 3600 s, and
    // passes; measured from the dropped 4100 it would run backwards and be lost.
    builder.Add(At(100)).Add(At(4100)).Add(At(3700)).Add(At(3701));
    ASSERT_TRUE(Load(builder));
    ASSERT_EQ(log.RecordCount(), 3u);
    EXPECT_EQ(log.Records()[1].time, 3700u);
}

TEST_F(LeqLoadTest, TrailingPartialRecordIsIgnored)
{
    LeqFixtureBuilder builder(kLogVersion43);
    ASSERT_TRUE(Load(builder.Add(At(1)).Add(At(2)).Trailing(std::vector<std::uint8_t>(58, 0))));
    EXPECT_EQ(log.RecordCount(), 2u);
}

// A log of several read blocks. Damaged records in different blocks are dropped and the
// survivors close up in order, with their statistics.
TEST_F(LeqLoadTest, LargeLogDropsDamagedRecordsOnBothSidesOfTheFirstBlock)
{
    constexpr std::uint32_t kCount = 20000;  // about 1.2 MB of records
    LeqFixtureBuilder builder(kLogVersion43);
    std::vector<std::uint32_t> expectedTimes;
    std::vector<std::size_t> expectedOverloaded;
    for (std::uint32_t time = 1; time <= kCount; ++time) {
        FixtureRecord r = At(time, 50.0f + static_cast<float>(time % 7));
        // The loudest record lies late in the file, so the highest level is right only if the last
        // blocks count towards it.
        r.maxLevel = time == 19001 ? 95.0f : 60.0f;
        const bool damaged = time == 3 || time == 17000 || time == 17001 || time == 19999;
        if (damaged) {
            r.peak = kNaN;
        } else {
            r.overload = time % 5000 == 0 ? 1 : 0;
            if (r.overload != 0) {
                // The index after removal, taken before the push: time 5000 sits at 4998 since
                // time 3 is gone, and time 20000 at 19995 after four removals.
                expectedOverloaded.push_back(expectedTimes.size());
            }
            expectedTimes.push_back(time);
        }
        builder.Add(r);
    }
    ASSERT_TRUE(Load(builder.Trailing(std::vector<std::uint8_t>(30, 7))));

    ASSERT_EQ(log.RecordCount(), expectedTimes.size());
    for (std::size_t i = 0; i < expectedTimes.size(); ++i) {
        ASSERT_EQ(log.Records()[i].time, expectedTimes[i]) << i;
        ASSERT_EQ(log.Records()[i].intervalLeq, 50.0f + static_cast<float>(expectedTimes[i] % 7));
    }
    EXPECT_EQ(log.Header().recordCount, expectedTimes.size());
    EXPECT_EQ(log.SpanSeries().size(), expectedTimes.size());
    EXPECT_EQ(log.OverloadedRecords(), expectedOverloaded);
    EXPECT_TRUE(log.RecordTimesAscending());
    EXPECT_EQ(log.HighestLevel(), 95.0);
    double leq = 0.0, highest = 0.0, peak = 0.0;
    ASSERT_TRUE(log.SpanLeq(leq, 1, kCount, 0.0, &highest, &peak));
    EXPECT_EQ(highest, 95.0);
    EXPECT_EQ(peak, 80.0);
}

// The start of the file is read in a block of 256 KiB (header included) that ends inside a
// record; the older record forms go on in such blocks.
// Rejected records next to and across each boundary, one of them rejected only by comparison
// with the last record of the block before, leave exactly the others, in order.
TEST_F(LeqLoadTest, DamagedRecordsAtTheReadBlockBoundariesAreDroppedAlone)
{
    constexpr std::size_t kBlock = std::size_t{1} << 18;
    // This is the file position of the first record only while both structures are as large as
    // their stored form, 62 + 2022 = 2084 bytes.
    constexpr std::size_t kRecordsStart = sizeof(LogHeader) + sizeof(LogInfoRecord);
    constexpr std::uint32_t kCount = 60000;  // about 3.4 MiB: thirteen boundaries
    std::vector<std::uint32_t> damaged;      // record indices
    std::vector<std::uint32_t> earlyTime;
    for (std::size_t boundary = kBlock; boundary < kRecordsStart + kCount * sizeof(LogRecord);
         boundary += kBlock) {
        // At the first boundary (262144 - 2084) / 59 = 4407 with 47 bytes over, so record 4407 is
        // cut there. It and 4406 get a bad level, and 4408 gets a time that is too early.
        const auto straddling =
            static_cast<std::uint32_t>((boundary - kRecordsStart) / sizeof(LogRecord));
        damaged.push_back(straddling - 1);
        damaged.push_back(straddling);
        earlyTime.push_back(straddling + 1);
    }
    LeqFixtureBuilder builder(kLogVersion43);
    std::vector<std::uint32_t> expectedTimes;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        FixtureRecord r = At(i + 1, 40.0f + static_cast<float>(i % 11));
        const bool bad = std::find(damaged.begin(), damaged.end(), i) != damaged.end();
        const bool early = std::find(earlyTime.begin(), earlyTime.end(), i) != earlyTime.end();
        if (bad) {
            r.level = INFINITY;
        } else if (early) {
            // If the reader kept this rejected time as its reference, the next record would seem
            // more than an hour late and be dropped as well: 4410 - 1 = 4409 s at the first
            // boundary.
            r.time = 1;  // before the last accepted record
        } else {
            expectedTimes.push_back(r.time);
        }
        builder.Add(r);
    }
    ASSERT_TRUE(Load(builder));
    ASSERT_EQ(log.RecordCount(), expectedTimes.size());
    for (std::size_t i = 0; i < expectedTimes.size(); ++i) {
        ASSERT_EQ(log.Records()[i].time, expectedTimes[i]) << i;
        ASSERT_EQ(log.Records()[i].intervalLeq,
                  40.0f + static_cast<float>((expectedTimes[i] - 1) % 11))
            << i;
    }
}

// Records stored as they are held in memory are read straight into the record list in pieces of
// 1 MiB of whole records; a piece whose records are all accepted stays where it was read, any
// other closes up record by record and moves every later piece down. Each case rejects records
// at a place that path treats differently; the records kept and the extremes must be those of
// the accepted records alone. Rejected records carry levels beyond every accepted one, so
// counting one in an extreme shows.
TEST_F(LeqLoadTest, RejectedRecordsAroundTheReadPiecesLeaveExactlyTheOthers)
{
    // Whole records in 1 MiB: 1048576 / 59 = 17772, with 28 bytes left over that belong to the
    // next piece. The count below is then 40544, two full pieces and one of 5000 records.
    constexpr std::uint32_t kPiece = (std::uint32_t{1} << 20) / sizeof(LogRecord);
    constexpr std::uint32_t kCount = 2 * kPiece + 5000;  // three pieces, the last one short
    enum class Damage { None, Level, Early, LateByMoreThanAnHour };
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, Damage>> damaged;  // record index, how
        bool trailingPartial = false;
    };
    const auto level = Damage::Level;
    const Case cases[] = {
        {"none", {}},
        {"first record of the file", {{0, level}}},
        {"last record of the first piece", {{kPiece - 1, level}}},
        {"first record of the second piece", {{kPiece, level}}},
        {"last record of the file", {{kCount - 1, level}}, true},
        {"earlier than the last record of the piece before", {{kPiece, Damage::Early}}},
        {"an hour and a second after the piece before", {{kPiece, Damage::LateByMoreThanAnHour}}},
        {"one in each piece", {{7, level}, {kPiece + 100, level}, {2 * kPiece + 4999, level}}},
        {"both sides of a boundary", {{kPiece - 1, level}, {kPiece, Damage::Early}}},
    };
    for (const Case& c : cases) {
        LeqFixtureBuilder builder(kLogVersion43);
        std::vector<std::uint32_t> expectedTimes;
        // These start values lie beyond those of the accepted records (highest 60 to 72, lowest 22
        // to 30, peaks 80 to 98), so the first accepted one replaces them.
        double highest = -200.0, lowest = 200.0, peak = -200.0;
        for (std::uint32_t i = 0; i < kCount; ++i) {
            FixtureRecord r = At(2 * i + 10, 40.0f + static_cast<float>(i % 11));
            r.maxLevel = 60.0f + static_cast<float>(i % 13);
            r.minLevel = 30.0f - 0.5f * static_cast<float>(i % 17);
            r.peak = 80.0f + static_cast<float>(i % 19);
            Damage damage = Damage::None;
            for (const auto& [index, how] : c.damaged) {
                damage = index == i ? how : damage;
            }
            if (damage != Damage::None) {
                // These extremes lie within +-500 dB and would pass the level check, so the
                // rejection comes only from the level or time set below.
                r.maxLevel = 300.0f;
                r.minLevel = -300.0f;
                r.peak = 400.0f;
            }
            if (damage == Damage::Level) {
                r.level = kNaN;
            } else if (damage == Damage::Early) {
                // Record i - 2 is only 4 s earlier, so taking off 5 s is too early even when
                // record i - 1 was rejected too, as in the last case.
                r.time -= 5;  // before both records before it
            } else if (damage == Damage::LateByMoreThanAnHour) {
                r.time += 3600;  // 3602 s after the record before it
            } else {
                expectedTimes.push_back(r.time);
                highest = std::max<double>(highest, r.maxLevel);
                lowest = std::min<double>(lowest, r.minLevel);
                peak = std::max<double>(peak, r.peak);
            }
            builder.Add(r);
        }
        if (c.trailingPartial) {
            builder.Trailing(std::vector<std::uint8_t>(sizeof(LogRecord) - 1, 0));
        }
        ASSERT_TRUE(Load(builder)) << c.what;
        ASSERT_EQ(log.RecordCount(), expectedTimes.size()) << c.what;
        for (std::size_t i = 0; i < expectedTimes.size(); ++i) {
            ASSERT_EQ(log.Records()[i].time, expectedTimes[i]) << c.what << " " << i;
            // Turns the time back into the index, (2 * i + 10 - 10) / 2 = i, to find the interval
            // Leq that was written with it.
            ASSERT_EQ(log.Records()[i].intervalLeq,
                      40.0f + static_cast<float>((expectedTimes[i] - 10) / 2 % 11))
                << c.what << " " << i;
        }
        EXPECT_EQ(log.HighestLevel(), highest) << c.what;
        EXPECT_EQ(log.LowestLevel(), lowest) << c.what;
        EXPECT_EQ(log.HighestPeak(), peak) << c.what;
        // One entry of 0 for each record kept: the series must have the length after removal, not
        // the number of records read.
        EXPECT_EQ(log.SpanSeries(), std::vector<float>(expectedTimes.size(), 0.0f)) << c.what;
    }
}

// A level passes when it is finite and strictly within +-500 dB; the check reads the bits, so it
// is compared with the plain comparison over every kind of float.
TEST(LevelCheckTest, AcceptsExactlyTheFiniteLevelsWithin500dB)
{
    // A NaN fails both comparisons and an infinity fails one of them, so the finite test spells
    // out the rule rather than narrowing it.
    auto reference = [](float v) { return std::isfinite(v) && v > -500.0f && v < 500.0f; };
    const float edges[] = {0.0f,
                           -0.0f,
                           499.99997f,
                           500.0f,
                           -499.99997f,
                           -500.0f,
                           std::nextafter(500.0f, 0.0f),
                           std::nextafter(500.0f, 1000.0f),
                           std::numeric_limits<float>::denorm_min(),
                           -std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::max(),
                           INFINITY,
                           -INFINITY,
                           kNaN,
                           -kNaN,
                           kNotRecorded,
                           1e30f};
    for (float v : edges) {
        EXPECT_EQ(record_readers::IsAcceptableLevel(v), reference(v)) << v;
    }
    // Unsigned wrap-around gives a fixed sequence, the same in each run, with no repeat within the
    // million steps. Taken as raw bits it also yields NaNs and denormals, which evenly spread
    // decimal values would hardly ever give.
    std::uint32_t bits = 12345;
    for (int i = 0; i < 1000000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        const float v = std::bit_cast<float>(bits);
        ASSERT_EQ(record_readers::IsAcceptableLevel(v), reference(v)) << bits;
    }
}

TEST_F(LeqLoadTest, FailuresTellNoDataFromUnreadable)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool noData;
    };
    const auto headerOnly = LeqFixtureBuilder(kLogVersion43).Bytes();
    auto allRejected = LeqFixtureBuilder(kLogVersion43);
    FixtureRecord loud = At(1);
    // 600 dB breaks the level limit, so the file has a record but none that is kept, which must
    // count as no data.
    loud.maxLevel = 600.0f;
    allRejected.Add(loud);
    auto wrongVersion = LeqFixtureBuilder(0x90182744).Add(At(1)).Bytes();
    auto shortInfo = headerOnly;
    shortInfo.resize(62 + 2021);
    // noData is expected only where the header and information block could be read and no record
    // was kept. 57 bytes are one short of the smallest header; 60 would hold that one, but not the
    // 62 bytes of this version. The cut information block lacks just its last byte.
    const Case cases[] = {
        {"empty file", {}, false},
        {"57 bytes", std::vector<std::uint8_t>(57, 0), false},
        {"garbage", std::vector<std::uint8_t>(5000, 0xa5), false},
        {"unknown version", wrongVersion, false},
        {"information cut short", shortInfo, false},
        {"full header cut short",
         std::vector<std::uint8_t>(headerOnly.begin(), headerOnly.begin() + 60), false},
        {"no records", headerOnly, true},
        {"only rejected records", allRejected.Bytes(), true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("bad.leq");
        test::WriteBytes(path, c.bytes);
        // Preset to the wrong answer, so that Load has to set it itself.
        noData = !c.noData;
        EXPECT_FALSE(log.Load(path, noData)) << c.what;
        EXPECT_EQ(noData, c.noData) << c.what;
        EXPECT_EQ(log.RecordCount(), 0u) << c.what;
    }
    EXPECT_FALSE(log.Load(dir.File("missing.leq"), noData));
    EXPECT_FALSE(noData);
    EXPECT_FALSE(log.Load(dir.File(""), noData));
    EXPECT_FALSE(noData);
}

TEST_F(LeqLoadTest, UnopenableFileLeavesTheLogAlone)
{
    ASSERT_TRUE(Load(LeqFixtureBuilder(kLogVersion43).Add(At(1)).Add(At(2))));
    // Opening has to fail before the old log is cleared; a file that opens but cannot be used
    // leaves the log empty instead, as the cases above show.
    EXPECT_FALSE(log.Load(dir.File("missing.leq"), noData));
    EXPECT_EQ(log.RecordCount(), 2u);
}

TEST_F(LeqLoadTest, HeaderClaimingMillionsOfRecordsReservesByFileSize)
{
    LeqFixtureBuilder builder(kLogVersion43);
    // The memory reserved may follow the file size but not the stored count, which would ask for
    // 4294967295 records.
    ASSERT_TRUE(Load(builder.StoredRecordCount(0xffffffff).Add(At(1))));
    EXPECT_EQ(log.RecordCount(), 1u);
    EXPECT_LE(log.Records().capacity(), CLeqData::kInitialCapacity);
}

TEST_F(LeqLoadTest, BritishLogRecomputesPeriodAndRollingWithTheLoadedCorrection)
{
    // Start 1000 s after a period boundary of 10 s: phase 10 - 1000 % 10 = 10.
    LeqFixtureBuilder builder(kLogVersion43);
    builder.StartTime(1000).Corrections(2.0, 0.0);
    builder.InfoI32(132, kGuidelineBritish).InfoI32(1770, 10).InfoI32(1774, 3).InfoI32(1778, 3);
    for (std::uint32_t t = 1; t <= 12; ++t) {
        FixtureRecord r = At(t, 50.0f + t);
        r.periodLeq = 1.0f;  // stale values the reader replaces
        builder.Add(r);
    }
    ASSERT_TRUE(Load(builder));
    ASSERT_EQ(log.RecordCount(), 12u);
    EXPECT_EQ(log.LogInfo().guidelineParams.british.periodPhase, 10);
    const auto& r = log.Records();
    const double firstTwo =
        10.0 * std::log10((std::pow(10.0, 5.1) + std::pow(10.0, 5.2)) / 2.0) + 2.0;
    EXPECT_FLOAT_EQ(r[1].periodLeq, static_cast<float>(firstTwo));
    // A single interval of 61 dB plus the correction of 2 dB: nothing of the first period is left
    // in it.
    EXPECT_FLOAT_EQ(r[10].periodLeq, 63.0f);  // time 11 opens the next period
    ASSERT_EQ(log.RollingSeries().size(), 12u);
    // The session Leq of 55 is taken as stored, without the 2 dB correction, whereas the average
    // over the last three intervals further down gets it added.
    EXPECT_EQ(log.RollingSeries()[2], 55.0f);  // rolling length not below the time: session Leq
    const double lastThree =
        10.0 * std::log10((std::pow(10.0, 6.0) + std::pow(10.0, 6.1) + std::pow(10.0, 6.2)) / 3.0);
    EXPECT_FLOAT_EQ(log.RollingSeries()[11], static_cast<float>(lastThree + 2.0));
}

TEST_F(LeqLoadTest, BritishIndustrialOctaveLogDerivesChosenBandSeries)
{
    LeqFixtureBuilder builder(kLogVersion43);
    builder.Flags(kLogFlagOctave).StartTime(0);
    builder.InfoI32(132, kGuidelineBritishIndustrial).InfoI32(1774, 900).InfoI32(1782, 60);
    // Byte 1819 + n selects band n, so only band 2 is chosen here.
    builder.InfoU8(1818, 1).InfoU8(1819 + 2, 1);
    for (std::uint32_t t = 1; t <= 3; ++t) {
        FixtureRecord r = At(t);
        r.maxLevel = 60.0f;
        r.minLevel = 40.0f;
        // These values go beyond the record's own 40 to 60 dB: 30 and 110 become the lowest and
        // highest level only if the session Leq of the chosen band is counted. Other bands hold 0
        // dB and must not pull the lowest level down.
        r.bands[0][2] = 30.0f + 40.0f * (t - 1);  // band session Leq: 30, 70, 110
        r.bands[1][2] = 60.0f;
        r.bands[0][5] = 150.0f;  // not chosen: no effect
        builder.Add(r);
    }
    ASSERT_TRUE(Load(builder));
    EXPECT_EQ(log.BandPeriodSeries(2).size(), 3u);
    EXPECT_FLOAT_EQ(log.BandPeriodSeries(2)[2], 60.0f);
    EXPECT_TRUE(log.BandPeriodSeries(5).empty());
    EXPECT_EQ(log.HighestLevel(), 110.0);
    EXPECT_EQ(log.LowestLevel(), 30.0);
    EXPECT_EQ(log.RollingSeries().size(), 3u);
}

TEST_F(LeqLoadTest, OldSpInfoInformationIsConverted)
{
    LeqFixtureBuilder builder(kLogVersion41);
    // The parameters are written by byte offset in their old layout, and loading has to sort them
    // into the current fields. For example, 101.0 at 1786 becomes the reference level and 97.0 at
    // 1821 becomes k3Position2.
    builder.InfoU32(0, kOldLogInfoTag).InfoI32(132, kGuidelineOldSpInfo);
    builder.InfoI32(1766, 1);  // outdoors, moving audience: k = 10
    builder.InfoF64(1770, -2.5).InfoF64(1778, 95.0).InfoF64(1786, 101.0).InfoF64(1794, 99.0);
    builder.InfoF64(1802, 0.5).InfoU8(1820, 2).InfoF64(1821, 97.0);
    builder.InfoF64(1829, 0.3);  // replaced by 1.0 in records with the old tag
    builder.InfoU8(1897, 0xee).InfoU8(1898, 0x77);
    ASSERT_TRUE(Load(builder.Add(At(1))));

    const LogInfoRecord& info = log.LogInfo();
    EXPECT_EQ(info.guideline, kGuidelineSpInfo);
    EXPECT_EQ(info.tag, kLogInfoTag);
    const SpInfoParams& p = info.guidelineParams.spInfo;
    EXPECT_EQ(p.arrangementType, 1);
    EXPECT_EQ(p.k1, -2.5);
    EXPECT_EQ(p.k3Position1, 95.0);
    EXPECT_EQ(p.k3Position2, 97.0);
    EXPECT_EQ(p.unused1794, 2.0);
    EXPECT_EQ(p.sigma1, 0.5);
    EXPECT_EQ(p.sigma2, 1.0);
    EXPECT_EQ(p.audienceAgeClass, 2);
    EXPECT_EQ(p.referenceLevel, 101.0);
    EXPECT_EQ(p.measuredLevel, 99.0);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&info);
    EXPECT_EQ(bytes[1897], 0);     // cleared up to 1897
    EXPECT_EQ(bytes[1898], 0x77);  // kept beyond
    // k = 10 gives 2 / 10, to which 0.5 squared and 1.0 squared are added: 2 * sqrt(1.45) = 2.41.
    // The 0.3 from the file does not enter.
    EXPECT_DOUBLE_EQ(log.Header().uncertainty, 2.0 * std::sqrt(2.0 / 10.0 + 0.25 + 1.0));
}

TEST_F(LeqLoadTest, OldSpInfoWithCurrentTagKeepsItsSecondSigma)
{
    LeqFixtureBuilder builder(kLogVersion43);
    // With the current tag a stored second sigma of 0 is kept instead of becoming 1.0. The
    // uncertainty then comes out as a tiny positive number and not as zero.
    builder.InfoI32(132, kGuidelineOldSpInfo).InfoI32(1766, 0).InfoF64(1829, 0.0);
    ASSERT_TRUE(Load(builder.Add(At(1))));
    EXPECT_EQ(log.LogInfo().guidelineParams.spInfo.sigma2, 0.0);
    EXPECT_DOUBLE_EQ(log.Header().uncertainty, 2.0 * 1e-38);
}

TEST_F(LeqLoadTest, WriterOutputLoadsBackUnchanged)
{
    LogHeader header{};
    header.version = kCurrentLogVersion;
    header.flags = kLogFlagOctave;
    header.startTime = 42;
    LogInfoRecord info{};
    info.tag = kLogInfoTag;
    std::strcpy(info.place, "Hall");
    std::vector<OctaveLogRecord> records(3);
    for (std::uint32_t i = 0; i < 3; ++i) {
        records[i] = {};
        records[i].time = i + 1;
        records[i].duration = 1.0f;
        records[i].bandLevel[7] = 33.0f + i;
        records[i].temperature = records[i].humidity = records[i].windSpeed = kNotRecorded;
        records[i].windDirection = records[i].reserved = kNotRecorded;
    }
    const std::string path = dir.File("written.leq");
    ASSERT_TRUE(WriteLeqFile(path, header, info, records));
    ASSERT_TRUE(log.Load(path, noData));
    ASSERT_EQ(log.OctaveRecords().size(), 3u);
    // Compares every byte, so a field lost or shifted in writing or loading shows, even among
    // those left at zero.
    EXPECT_EQ(std::memcmp(log.OctaveRecords().data(), records.data(), 3 * sizeof(OctaveLogRecord)),
              0);
    EXPECT_STREQ(log.LogInfo().place, "Hall");
}

TEST_F(LeqLoadTest, WriterRewritesHeaderInPlaceAndKeepsAppending)
{
    const std::string path = dir.File("live.leq");
    LogHeader header{};
    header.version = kCurrentLogVersion;
    LogInfoRecord info{};
    CLeqFileWriter writer;
    ASSERT_TRUE(writer.Create(path, header, info));
    LogRecord record{};
    record.time = 1;
    record.duration = 1.0f;
    ASSERT_TRUE(writer.Append(record));
    header.recordCount = 1;
    header.sensitivityStop = 0.05;
    // Rewriting goes back to the start of the file in the middle of a recording; the next Append
    // must again land after the first record and not on top of it.
    ASSERT_TRUE(writer.RewriteHeaderAndInfo(header, info));
    record.time = 2;
    ASSERT_TRUE(writer.Append(record));
    ASSERT_TRUE(writer.Close());

    ASSERT_TRUE(log.Load(path, noData));
    // The count of 1 in the rewritten header does not limit loading: both records come back.
    EXPECT_EQ(log.RecordCount(), 2u);
    EXPECT_EQ(log.Header().sensitivityStop, 0.05);
    // Create makes no missing directories and reports the failure through its result.
    EXPECT_FALSE(CLeqFileWriter().Create(dir.File("no/such/dir.leq"), header, info));
}

}  // namespace
}  // namespace quorvant
