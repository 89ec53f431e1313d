/*
 * Feeds randomly damaged log files to CLeqData::Load and checks that a load ends either in an
 * empty log or in one whose header, series and records agree. Seeds builds the valid starting
 * files, Mutator damages a copy of one in memory, and the test writes it out, loads it and hands
 * the outcome to ExpectConsistent. One generator and one log object live through the whole run, so
 * a mutant depends on the rounds before it, and a load has to replace whatever the previous one
 * left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "LeqFixtureBuilder.h"
#include "LeqTestSupport.h"

namespace quorvant {
namespace {

using test::FixtureRecord;
using test::LeqFixtureBuilder;

// A small valid file of every version and record form, with guidelines that exercise the
// derived series.
std::vector<std::vector<std::uint8_t>> Seeds()
{
    std::vector<std::vector<std::uint8_t>> seeds;
    const std::uint32_t versions[] = {kLogVersion38, kLogVersion39, kLogVersion40,
                                      kLogVersion41, kLogVersion42, kLogVersion43};
    for (std::uint32_t version : versions) {
        // Octave files take the British Industrial guideline and plain ones the British, so six
        // versions give twelve seeds; the old-tag file added after the loop makes thirteen.
        for (std::uint32_t flags : {0u, kLogFlagOctave}) {
            LeqFixtureBuilder builder(version);
            builder.Flags(flags).InfoI32(132,
                                         flags ? kGuidelineBritishIndustrial : kGuidelineBritish);
            builder.InfoI32(1770, 5).InfoI32(1774, 5).InfoI32(1778, 3).InfoI32(1782, 3);
            builder.InfoU8(1818, 1).InfoU8(1820, 1).InfoU8(1825, 1);
            for (std::uint32_t t = 1; t <= 8; ++t) {
                FixtureRecord r;
                r.time = t * 2;
                r.intervalLeq = 50.0f + t;
                r.duration = 2.0f;
                r.bands[1][2] = 40.0f + t;
                builder.Add(r);
            }
            seeds.push_back(builder.Bytes());
        }
    }
    LeqFixtureBuilder oldSpInfo(kLogVersion41);
    oldSpInfo.InfoU32(0, kOldLogInfoTag).InfoI32(132, kGuidelineOldSpInfo);
    FixtureRecord r;
    r.time = 1;
    seeds.push_back(oldSpInfo.Add(r).Bytes());
    return seeds;
}

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : m_random(seed) {}

    // Applies one to four edits in place, each on the result of the one before. Truncation can
    // empty the buffer; the loop condition then ends the edits, which keeps the bit flip from
    // indexing an empty vector.
    void Mutate(std::vector<std::uint8_t>& bytes)
    {
        const int count = Pick(1, 4);
        for (int i = 0; i < count && !bytes.empty(); ++i) {
            switch (Pick(0, 5)) {
                case 0:
                    bytes[Offset(bytes, 1)] ^= static_cast<std::uint8_t>(1u << Pick(0, 7));
                    break;
                case 1:
                    PutSpecialFloat(bytes);
                    break;
                case 2:
                    bytes.resize(Offset(bytes, 0));
                    break;
                case 3:
                    PutU32(bytes, Offset(bytes, 4), static_cast<std::uint32_t>(m_random()));
                    break;
                case 4:
                    PutU32(bytes, 0, 0x90182738u + static_cast<std::uint32_t>(Pick(0, 12)));
                    break;
                default:
                    // An insertion shifts the bytes behind it, so later fields end up at displaced
                    // offsets; an offset equal to the size appends.
                    bytes.insert(bytes.begin() + Offset(bytes, 0),
                                 static_cast<std::uint8_t>(m_random()));
                    break;
            }
        }
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // Picks a start where width bytes still fit: 10 bytes and width 4 give 0 to 6. A buffer
    // shorter than width yields 0 before the unsigned subtraction can wrap, so PutU32 still needs
    // its own bounds check.
    std::size_t Offset(const std::vector<std::uint8_t>& bytes, std::size_t width)
    {
        if (bytes.size() < width) {
            return 0;
        }
        return std::uniform_int_distribution<std::size_t>(0, bytes.size() - width)(m_random);
    }

    void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
    {
        if (offset + 4 <= bytes.size()) {
            std::memcpy(bytes.data() + offset, &value, 4);
        }
    }

    void PutSpecialFloat(std::vector<std::uint8_t>& bytes)
    {
        // 499.99 and 500 straddle the strict limit that ExpectConsistent puts on maxLevel. The
        // index range passed to Pick must follow the length of this table.
        const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  1e30f,
                                  -1e30f,
                                  499.99f,
                                  500.0f,
                                  0.0f,
                                  -0.0f,
                                  std::numeric_limits<float>::denorm_min()};
        const float value = specials[Pick(0, 9)];
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        PutU32(bytes, Offset(bytes, 4), bits);
    }

    // Seeded once, so one build repeats the same mutants. The standard fixes the engine's output
    // but not that of the distributions, so another library may give different ones.
    std::mt19937 m_random;
};

// Whatever the bytes, a load either fails cleanly or leaves a log whose series match its records.
void ExpectConsistent(const CLeqData& log, bool loaded, bool noData, const std::string& where)
{
    if (!loaded) {
        // The log is reused between rounds, so this also shows that no records of an earlier
        // successful load survive a failed one.
        EXPECT_EQ(log.RecordCount(), 0u) << where;
        return;
    }
    EXPECT_FALSE(noData) << where;
    const std::size_t count = log.RecordCount();
    ASSERT_GT(count, 0u) << where;
    EXPECT_EQ(log.Header().recordCount, count) << where;
    EXPECT_EQ(log.Header().version, kCurrentLogVersion) << where;
    EXPECT_EQ(log.SpanSeries().size(), count) << where;
    EXPECT_TRUE(log.RollingSeries().empty() || log.RollingSeries().size() == count) << where;
    for (int band = 0; band < kBandCount; ++band) {
        const auto& series = log.BandPeriodSeries(band);
        EXPECT_TRUE(series.empty() || series.size() == count) << where;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const LogRecord r = log.BroadbandRecord(i);
        EXPECT_TRUE(std::isfinite(r.maxLevel) && std::fabs(r.maxLevel) < 500.0f) << where;
    }
}

TEST(LeqMutationTest, DamagedFilesNeverCrashOrLeaveAnInconsistentLog)
{
    test::TempDir dir;
    const std::string path = dir.File("mutant.leq");
    const auto seeds = Seeds();
    Mutator mutator(20240515);
    test::TestLog log;
    constexpr int kRounds = 3000;
    for (int round = 0; round < kRounds; ++round) {
        // A copy, because Mutate edits in place; round 13 comes back to seed 0 with the generator
        // further along.
        std::vector<std::uint8_t> bytes = seeds[round % seeds.size()];
        mutator.Mutate(bytes);
        test::WriteBytes(path, bytes);
        bool noData = false;
        const bool loaded = log.Load(path, noData);
        const std::string where = "round " + std::to_string(round);
        ExpectConsistent(log, loaded, noData, where);
        double leq = 0.0;
        if (loaded) {
            // The statistics stay within the records whatever they hold.
            const std::size_t last = log.RecordCount() - 1;
            log.SpanLeq(leq, log.RecordTime(0), log.RecordTime(last), 0.0);
            log.RollingLeq(last, 3);
            std::string text;
            log.FormatDuration(text, 0);
        }
        // Ends the run at the first failing round, whose number is in the message; reaching the
        // same mutant again means running the rounds before it too.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

}  // namespace
}  // namespace quorvant
