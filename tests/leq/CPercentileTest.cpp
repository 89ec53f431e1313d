/*
 * Checks percentile levels read directly from log records, by field, record range and, for octave
 * records, band. Most cases use 100 records at one level followed by 100 at a level 10 dB higher,
 * so the expected results can be worked out by hand. A result of -1 means no answer, which covers
 * equal values, empty ranges and fields or bands that don't exist.
 */
#include "leq/CPercentile.h"

#include <gtest/gtest.h>

#include <vector>

using quorvant::CPercentile;
using quorvant::LogRecord;
using quorvant::OctaveLogRecord;

namespace {

// The minimum and the level are the same in every record unless a test passes others, so those two
// fields give no answer by default.
LogRecord RecordAt(float maxLevel, float minLevel = 40.0f, float level = 45.0f)
{
    LogRecord r{};
    r.maxLevel = maxLevel;
    r.minLevel = minLevel;
    r.level = level;
    return r;
}

std::vector<LogRecord> HalfFiftyHalfSixty()
{
    std::vector<LogRecord> records(100, RecordAt(50.0f));
    records.insert(records.end(), 100, RecordAt(60.0f));
    return records;
}

}  // namespace

TEST(Percentile, LevelsOfMaximaOverTheWholeLog)
{
    const CPercentile percentile;
    const auto records = HalfFiftyHalfSixty();
    EXPECT_EQ(percentile.PercentileLevel(50, CPercentile::kMaxLevel, records, 0, -1), 55.0);
    EXPECT_EQ(percentile.PercentileLevel(90, CPercentile::kMaxLevel, records, 0, -1), 50.009765625);
    EXPECT_EQ(percentile.PercentileLevel(10, CPercentile::kMaxLevel, records, 0, -1), 59.990234375);
    // The results come back in the order of the requested percentages, not sorted by level.
    EXPECT_EQ(percentile.PercentileLevels({50, 90, 10}, CPercentile::kMaxLevel, records, 0, -1),
              (std::vector<double>{55.0, 50.009765625, 59.990234375}));
}

TEST(Percentile, RangeAndFieldSelectTheValues)
{
    const CPercentile percentile;
    auto records = HalfFiftyHalfSixty();
    // Only the 60 dB half: all equal, no answer.
    EXPECT_EQ(percentile.PercentileLevel(50, CPercentile::kMaxLevel, records, 100, 199), -1.0);
    // Last below first means "to the end"; a last beyond the end is the end.
    EXPECT_EQ(percentile.PercentileLevel(50, CPercentile::kMaxLevel, records, 100, 5), -1.0);
    EXPECT_EQ(percentile.PercentileLevel(50, CPercentile::kMaxLevel, records, 0, 100000), 55.0);
    // The range starts beyond the 200 records, so it is empty.
    EXPECT_EQ(percentile.PercentileLevel(50, CPercentile::kMaxLevel, records, 500, -1), -1.0);
    // minLevel and level are all equal here; an unknown field never answers.
    EXPECT_EQ(percentile.PercentileLevel(50, CPercentile::kMinLevel, records, 0, -1), -1.0);
    EXPECT_EQ(percentile.PercentileLevel(50, CPercentile::kLevel, records, 0, -1), -1.0);
    EXPECT_EQ(percentile.PercentileLevel(50, CPercentile::kBandMax, records, 0, -1), -1.0);
    // One differing record is enough for an answer, because the lowest and highest values, 30 and
    // 40, are no longer equal.
    records[0].minLevel = 30.0f;
    EXPECT_GT(percentile.PercentileLevel(50, CPercentile::kMinLevel, records, 0, -1), 0.0);
}

TEST(Percentile, OctaveBandsAndBroadbandFieldsOfOctaveRecords)
{
    const CPercentile percentile;
    std::vector<OctaveLogRecord> records(200);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].maxLevel = i < 100 ? 50.0f : 60.0f;
        records[i].bandMax[4] = i < 100 ? 70.0f : 80.0f;
        records[i].bandMin[4] = 20.0f;
    }
    EXPECT_EQ(percentile.PercentileLevelOctave(50, CPercentile::kMaxLevel, 0, records, 0, -1),
              55.0);
    EXPECT_EQ(percentile.PercentileLevelOctave(50, CPercentile::kBandMax, 4, records, 0, -1), 75.0);
    // The same search as for the broadband field, shifted by 20 dB: 70 + 10/1024 = 70.009765625.
    EXPECT_EQ(percentile.PercentileLevelOctave(90, CPercentile::kBandMax, 4, records, 0, -1),
              70.009765625);
    EXPECT_EQ(percentile.PercentileLevelOctave(50, CPercentile::kBandMin, 4, records, 0, -1), -1.0);
    // Band 11 lies past the last band, and the field number 6 further down matches no field. Both
    // end in -1 and not in a read outside the record.
    EXPECT_EQ(percentile.PercentileLevelOctave(50, CPercentile::kBandMax, 11, records, 0, -1),
              -1.0);
    EXPECT_EQ(percentile.PercentileLevelOctave(50, 6, 4, records, 0, -1), -1.0);
}
