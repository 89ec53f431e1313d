/*
 * Checks the SP INFO evaluation of event sound levels, from the blocks cut out of a log to the
 * lines of the Swedish export. The SpInfoExport tests load a synthetic log, then look at the
 * segments from a direct evaluation, at the exported text, or at both. The SpInfoGuideline tests
 * need no log: they call the correction, limit and list functions with plain numbers, mostly at
 * the edges of their ranges. Expected clock times are local and count from kEvening, 20:00:00.
 */
#include <cmath>

#include "ReportFixture.h"
#include "report/ReportResults.h"
#include "report/ReportTexts.h"
#include "report/SpInfoEvaluation.h"
#include "report/SpInfoGuideline.h"
#include "report/SwedishTexts.h"
#include "report/ZoomState.h"

namespace quorvant::test {
namespace {

// Records run every ten seconds at a level the test gives as a function of time, so expected block
// levels can be worked out by hand.
class SpInfoExport : public ReportFixture {
protected:
    // Ten-second records with the given levels, from `first` to `last` seconds after the start.
    static std::vector<LogRecord> TenSecondRecords(std::uint32_t first, std::uint32_t last,
                                                   float (*levelAt)(std::uint32_t))
    {
        std::vector<LogRecord> records;
        for (std::uint32_t t = first; t <= last; t += 10) {
            LogRecord record = Record(t, levelAt(t), 90.0f);
            // Record sets one second; without this the records would cover a tenth of the time
            // between them.
            record.duration = 10.0f;
            records.push_back(record);
        }
        return records;
    }

    // Record times count from startTime: kEvening + 440 is 20:07:20, so a first record at 10 falls
    // at 20:07:30. A failed ASSERT inside Load ends Load but not the test that called this.
    void LoadEvent(std::int32_t arrangement, std::uint32_t startTime, std::uint32_t first,
                   std::uint32_t last, float (*levelAt)(std::uint32_t))
    {
        LogInfoRecord info = Info(kGuidelineSpInfo);
        info.guidelineParams.spInfo.arrangementType = arrangement;
        Load(Header(startTime), info, TenSecondRecords(first, last, levelAt));
    }

    // The audience kind is passed in and not read from the loaded log, so it has to fit the
    // arrangement given to LoadEvent: the tests here pair 0 and 1 with true, 2 with false.
    SpInfoEvaluation Evaluate(bool moving)
    {
        SpInfoEvaluation evaluation;
        EXPECT_TRUE(EvaluateSpInfo(log, ComputeReportResults(page, false), moving, evaluation));
        return evaluation;
    }

    static std::vector<std::string> Spans(const SpInfoEvaluation& evaluation)
    {
        std::vector<std::string> spans;
        for (const SpInfoSegment& segment : evaluation.segments) {
            spans.push_back(ClockSpan(segment.start, segment.end));
        }
        return spans;
    }

    // Compares whole lines of a fresh default export, so column padding counts as well.
    bool HasLine(const std::string& line)
    {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

float Steady(std::uint32_t)
{
    return 90.0f;
}

// 20:07:30 .. 21:05:00: whole quarter hours of the clock; the one from 21:00 is not full.
TEST_F(SpInfoExport, MovingAudienceBlocksAreWholeQuarterHours)
{
    LoadEvent(0, kEvening + 440, 10, 3460, Steady);
    const SpInfoEvaluation evaluation = Evaluate(true);
    EXPECT_EQ(Spans(evaluation),
              (std::vector<std::string>{"20:15 - 20:30", "20:30 - 20:45", "20:45 - 21:00"}));
    for (const SpInfoSegment& segment : evaluation.segments) {
        EXPECT_EQ(segment.minutes, 15u);
        // One less than 15 x 60 = 900 s: start and end are the first and last second of the block.
        EXPECT_EQ(segment.end - segment.start, 899);
        EXPECT_NEAR(segment.laeq, 90.0, 1e-9);
        // Steady gives 90 dB and Record puts the maximum 4 dB above it.
        EXPECT_NEAR(segment.lafMax, 94.0, 1e-9);
    }
}

// The log ends before the quarter hour after the next one: no block, and the export says so.
TEST_F(SpInfoExport, TooShortLogHasNoBlock)
{
    LoadEvent(1, kEvening + 440, 10, 1350, Steady);  // 20:07:30 .. 20:29:50
    EXPECT_TRUE(Evaluate(true).segments.empty());
    const std::vector<std::string> lines = Lines();
    const char* labels[] = {"Klockslag:", "LAeq,15min:", "LAFmax:"};
    for (const char* label : labels) {
        // The value starts at column 25: "Klockslag:" has 10 characters and gets 15 blanks. \xF6
        // is the single Windows-1252 byte for "ö".
        const std::string line = std::string(label) +
                                 std::string(25 - std::string(label).size(), ' ') +
                                 "Fel, f\xF6r lite data!";
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << label;
    }
    EXPECT_EQ(lines.back(), ";SLUT");
}

// 90 minutes seated: an hour from the first record, then half an hour stated as 3.0 dB less.
TEST_F(SpInfoExport, SeatedAudienceBlocksAreHoursFromTheStart)
{
    // Records from 10 to 5410 s span 5400 s, an hour and a half exactly.
    LoadEvent(2, kEvening + 440, 10, 5410, Steady);
    const SpInfoEvaluation evaluation = Evaluate(false);
    ASSERT_EQ(evaluation.segments.size(), 2u);
    EXPECT_EQ(Spans(evaluation), (std::vector<std::string>{"20:07 - 21:07", "21:07 - 21:37"}));
    EXPECT_EQ(evaluation.segments[0].minutes, 60u);
    EXPECT_EQ(evaluation.segments[1].minutes, 30u);
    EXPECT_NEAR(evaluation.segments[0].laeq, 90.0, 1e-9);
    // Half the time at the same level is half the energy over an hour: 10 x log10(30 / 60) =
    // -3.0103 dB. The export rounds 86.99 to 87, while the maximum stays at 94.
    EXPECT_NEAR(evaluation.segments[1].laeq - evaluation.segments[0].laeq, -3.0103, 1e-4);
    EXPECT_TRUE(HasLine("20:07 - 21:07  60     90      94"));
    EXPECT_TRUE(HasLine("21:07 - 21:37  30     87      94"));
}

// The record on the opening quarter is still quiet and the one on the closing quarter is loud, in
// both loud spans alike.
float LoudAtHalfPastAndQuarterTo(std::uint32_t t)
{
    // Log starts at 20:00:00: 20:15 .. 20:30 and 20:45 .. 21:00 are equally loud.
    return (t > 900 && t <= 1800) || (t > 2700 && t <= 3600) ? 95.0f : 90.0f;
}

TEST_F(SpInfoExport, EarlierOfEquallyLoudBlocksIsTheLoudest)
{
    LoadEvent(0, kEvening, 10, 3700, LoudAtHalfPastAndQuarterTo);
    const SpInfoEvaluation evaluation = Evaluate(true);
    ASSERT_EQ(evaluation.segments.size(), 3u);  // 20:15, 20:30, 20:45; 21:00 is not full
    // Exact equality on purpose: a rounding difference between the two blocks would decide the
    // result below without a tie.
    ASSERT_EQ(evaluation.segments[0].laeq, evaluation.segments[2].laeq);
    ASSERT_GT(evaluation.segments[0].laeq, evaluation.segments[1].laeq);
    EXPECT_EQ(LoudestSegment(evaluation), 0u);
    EXPECT_TRUE(HasLine("Klockslag:               20:15 - 20:30"));
}

TEST_F(SpInfoExport, ZoomedExportEvaluatesTheZoomedRange)
{
    LoadEvent(0, kEvening + 440, 10, 3460, Steady);
    // The zoom starts inside the quarter from 20:30, so that block is dropped although the log
    // covers it in full; 20:45 to 21:00 is the one whole quarter left.
    page.zoom = ZoomedView(log, 1800.0, 3600.0);  // draws 20:37:10 .. 21:05:00
    const std::vector<std::string> lines = Lines({true, 0, false});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "M\xE4tstart:                20:37:10"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "20:45 - 21:00  90          94"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "20:30 - 20:45  90          94"), lines.end());
}

// Setting the last argument lowers the result for the same inputs from 2.569 to about 2.408. With
// zero inputs the result must be exactly 2e-38, not 0.
TEST(SpInfoGuideline, MeasurementUncertainty)
{
    EXPECT_NEAR(SpInfoMeasurementUncertainty(0.5, 1.0, 2.0, false), 2.569, 1e-3);
    EXPECT_NEAR(SpInfoMeasurementUncertainty(0.5, 1.0, 2.0, true), 2.0 * std::sqrt(1.45), 1e-12);
    EXPECT_EQ(SpInfoMeasurementUncertainty(0.0, 0.0, 0.0, false), 2e-38);
}

// The steps include their upper ends: 4.0 still gives -1.0 and 4.1 gives -1.5. Whole differences
// stay exact when added to 100, so they hit the boundary itself. Arrangement 2 gets no correction
// at any of these differences.
TEST(SpInfoGuideline, K3ByLevelDifference)
{
    struct Case {
        double difference;
        double k3;
    };
    const Case cases[] = {{1.9, 0.0},  {2.0, -1.0}, {4.0, -1.0},  {4.1, -1.5},
                          {6.0, -1.5}, {9.0, -2.0}, {20.0, -2.5}, {20.1, -3.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(SpInfoK3(0, 100.0 + c.difference, 100.0), c.k3) << c.difference;
        EXPECT_EQ(SpInfoK3(1, 100.0 + c.difference, 100.0), c.k3) << c.difference;
        EXPECT_EQ(SpInfoK3(2, 100.0 + c.difference, 100.0), 0.0) << "seated";
    }
}

// The K5 warning needs more than 5 dB between the two levels: 101 against 95 warns, 100 against 95
// does not. Arrangement 3 gives no warning even at 6 dB.
TEST(SpInfoGuideline, CorrectionsAndWarning)
{
    const SpInfoCorrections corrections = SpInfoCorrectionsFor(0, -2.5, 98.0, 93.0, 101.0, 95.0);
    EXPECT_DOUBLE_EQ(corrections.lafCorrection, 3.5);
    EXPECT_DOUBLE_EQ(corrections.laeqCorrection, 2.0);
    EXPECT_TRUE(SpInfoK5Warning(1, 101.0, 95.0));
    EXPECT_FALSE(SpInfoK5Warning(1, 100.0, 95.0));
    EXPECT_FALSE(SpInfoK5Warning(3, 101.0, 95.0));
}

// Warning levels are compared as text in whole decibels, so the decimals left by the 2.6 do not
// matter.
TEST(SpInfoGuideline, LimitsByAgeClass)
{
    const SpInfoLimits small = SpInfoWarningLevels(2, 2.6);
    EXPECT_EQ(FormatText("%.0lf", small.laf), "107");
    EXPECT_EQ(FormatText("%.0lf", small.laeq), "87");
    EXPECT_EQ(SpInfoLimitsFor(0).laeq, 100.0);
    EXPECT_EQ(SpInfoLimitsFor(0).laf, 115.0);
    EXPECT_EQ(SpInfoLimitsFor(1).laeq, 97.0);
    EXPECT_EQ(SpInfoLimitsFor(1).laf, 110.0);
    // A damaged class falls back to the strictest limits.
    EXPECT_EQ(SpInfoLimitsFor(200).laeq, 90.0);
}

// List positions do not follow the size of the value: K1 has 0.0 first, then -2.5, then -1.0. For
// sigma 1 a stored 1.3 selects item 1, while item 1 with a true first argument reads back as 1.2.
TEST(SpInfoGuideline, ListItemsOfStoredValues)
{
    EXPECT_EQ(SpInfoK1Item(-2.5), 1);
    EXPECT_EQ(SpInfoK1Item(-1.0), 2);
    EXPECT_EQ(SpInfoK1Item(0.0), 0);
    EXPECT_EQ(SpInfoSigma1Item(0.75), 0);
    EXPECT_EQ(SpInfoSigma1Item(1.3), 1);
    EXPECT_EQ(SpInfoSigma1Item(1.6), 2);
    EXPECT_EQ(SpInfoSigma1(true, 1), 1.2);
    EXPECT_EQ(SpInfoSigma1(false, 0), 0.75);
}

}  // namespace
}  // namespace quorvant::test
