/*
 * Checks the in-memory level log in two ways: what a reset clears and what it keeps, and whether
 * an octave log gives the same broadband answers as a plain one. The second test copies each
 * octave record into a plain log through its broadband view and then compares the two logs'
 * results, so the plain log serves as the reference.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "LeqTestSupport.h"

namespace quorvant {
namespace {

using test::TestLog;

TEST(CLeqDataTest, ResetEmptiesTheLogAndRestoresTheDisplayDefaults)
{
    TestLog log;
    log.Add(1, 70.0f, 1.0f, 70.0f, 95.0f, 120.0f);
    log.CurrentInfo().guideline = kGuidelineBritish;
    // Reset stamps the start time from the real clock, so the test brackets it between a reading
    // taken before and one taken after. That holds even if a second ticks over in between.
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));

    log.Reset();

    EXPECT_EQ(log.RecordCount(), 0u);
    EXPECT_EQ(log.HighestLevel(), 90.0);
    EXPECT_EQ(log.LowestLevel(), 50.0);
    EXPECT_EQ(log.HighestPeak(), 100.0);
    EXPECT_EQ(log.Header().version, kCurrentLogVersion);
    EXPECT_GE(log.Header().startTime, before);
    EXPECT_LE(log.Header().startTime, static_cast<std::uint32_t>(std::time(nullptr)));
    EXPECT_EQ(log.LogInfo().guideline, kGuidelineBritish);
}

TEST(CLeqDataTest, OctaveListAnswersBroadbandFieldsLikeThePlainList)
{
    class OctaveLog : public CLeqData {
    public:
        using CLeqData::AppendRecord;
        using CLeqData::MutableHeader;
    };
    OctaveLog octave;
    TestLog plain;
    octave.MutableHeader().flags = kLogFlagOctave;
    for (std::uint32_t t = 1; t <= 3; ++t) {
        OctaveLogRecord o{};
        o.time = t;
        o.minLevel = 40.0f + t;
        o.maxLevel = 60.0f + t;
        o.level = 50.0f + t;
        o.sessionLeq = 55.0f + t;
        o.intervalLeq = 52.0f + t;
        o.duration = 1.0f;
        o.overload = t & 1;
        o.peak = 90.0f + t;
        o.flags = 4;
        // Far above the broadband maxima of 61 to 63, so band data leaking into the broadband
        // results would show in the comparisons below.
        o.bandMax[3] = 99.0f;
        o.temperature = 21.5f;
        o.humidity = o.windSpeed = o.windDirection = o.reserved = kNotRecorded;
        octave.AppendRecord(o);
        plain.AppendRecord(octave.BroadbandRecord(t - 1));
    }
    ASSERT_EQ(octave.RecordCount(), 3u);
    const LogRecord last = octave.BroadbandRecord(2);
    EXPECT_EQ(last.time, 3u);
    EXPECT_EQ(last.peak, 93.0f);
    EXPECT_EQ(last.flags, 4);
    EXPECT_EQ(last.overload, 1);
    EXPECT_EQ(last.temperature, 21.5f);
    EXPECT_EQ(last.reserved, kNotRecorded);

    double octaveLeq = 0.0, plainLeq = 0.0, octaveMax = 0.0, plainMax = 0.0;
    EXPECT_TRUE(octave.SpanLeq(octaveLeq, 2, 3, 1.0, &octaveMax));
    EXPECT_TRUE(plain.SpanLeq(plainLeq, 2, 3, 1.0, &plainMax));
    EXPECT_EQ(octaveLeq, plainLeq);
    EXPECT_EQ(octaveMax, plainMax);
}

}  // namespace
}  // namespace quorvant
