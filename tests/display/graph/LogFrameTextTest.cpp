/*
 * Checks the wording the graph page shows: dates and times, short durations, percentile labels and
 * the summary line. The first three come from plain functions and need no page. The summary
 * depends on the length of the log, so its tests load records through the fixture and pass the
 * levels in by hand.
 */
#include <gtest/gtest.h>

#include "LogFrameFixture.h"
#include "display/graph/GraphSummary.h"
#include "display/graph/LogFrameText.h"

namespace quorvant::test {
namespace {

// One time, given as a distance from the log's evening start, with the parts to print and the
// style that picks language, order and clock.
struct DateCase {
    std::int64_t offset;  // seconds after 2024-05-14 20:00:00 local
    bool withDate;
    bool withTime;
    int style;
    const char* text;
};

TEST(LogFrameTextTest, DateAndTimeInEveryStyle)
{
    // Offsets lead to the edges of the clock and calendar: -27000 s is 7.5 hours before 20:00, so
    // 12:30, and -71700 s gives 00:05. The 12-hour styles print the noon hour as 12 with pm but
    // the midnight hour as 00 with am. Going back 14 days and 20 hours lands on 30 April.
    const DateCase cases[] = {
        {0, false, true, 0, "08:00:00pm"},
        {0, true, true, 0, "May 14 2024  08:00:00pm"},
        {0, true, false, 0, "May 14 2024"},
        {-27000, false, true, 2, "12:30:00pm"},  // 12:30
        {-71700, false, true, 5, "00:05:00am"},  // 00:05
        {-24900, false, true, 0, "01:05:00pm"},  // 13:05 on a 12-hour clock
        {0, false, true, 3, "20:00:00"},
        {0, true, true, 3, "14 Maj 2024  20:00:00"},
        {0, true, false, 1, "14 Maj 2024"},
        {-14 * 86400 - 3600 * 20, true, false, 3, "30 April 2024"},
        {0, true, true, 4, "14 Mai 2024  20:00:00"},
        {-71 * 86400, true, false, 4, "4 M\xC3\xA4r 2024"},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(FormatLogDateTimeText(kEvening + c.offset, c.withDate, c.withTime, c.style),
                  c.text)
            << c.offset << " style " << c.style;
    }
}

TEST(LogFrameTextTest, ShortDurationInSecondsOrWholeMinutes)
{
    // 125 is not a multiple of 60 and stays in seconds, while 900 / 60 gives 15 minutes. Zero
    // divides evenly too, hence "0m" and not "0s".
    EXPECT_EQ(FormatShortDuration(125), "125s");
    EXPECT_EQ(FormatShortDuration(900), "15m");
    EXPECT_EQ(FormatShortDuration(0), "0m");
    EXPECT_EQ(FormatShortDuration(59), "59s");
}

TEST(LogFrameTextTest, PercentileLabelsDecimalsAndDashes)
{
    EXPECT_EQ(PercentileText(0.1, 55.34, "A"), QStringLiteral("L0.1%: 55.3 dBA"));
    EXPECT_EQ(PercentileText(90, 61.0, "A"), QStringLiteral("L90%: 61.0 dBA"));
    // A level of zero counts as no value, just like the -1 below, and prints dashes while label
    // and unit stay.
    EXPECT_EQ(PercentileText(50, 0.0, "C"), QStringLiteral("L50%: --- dBC"));
    EXPECT_EQ(PercentileText(1, -1.0, "AU"), QStringLiteral("L1%: --- dBAU"));
}

using SummaryTextTest = LogFrameFixture;

TEST_F(SummaryTextTest, LiveBritishSummaryNamesTheRollingLength)
{
    LogInfoRecord info = Info(kGuidelineBritish);
    info.guidelineParams.british.rollingLength = 900;
    LoadRecords(SecondRecords(125), kGuidelineBritish, &info);
    SummaryInputs in{&info, true, {}, {}};
    // The log is shorter than the 900 s rolling length, so its own 125 s are named. With 1800 s
    // the rolling length is the limit and reads as 15m. Levels round to whole decibels: 71.4 to 71
    // and 71.6 to 72.
    EXPECT_EQ(SummaryText(log, in, {71.4, 90, 100}), QStringLiteral("Last 125s Leq: 71 LAeq"));
    LoadRecords(SecondRecords(1800), kGuidelineBritish, &info);
    EXPECT_EQ(SummaryText(log, in, {71.6, 90, 100}), QStringLiteral("Last 15m Leq: 72 LAeq"));
}

TEST_F(SummaryTextTest, WordsOfEachGuideline)
{
    LoadRecords(SecondRecords(60));
    ZoomState zoomed;
    zoomed.zoomed = true;
    struct Case {
        std::int32_t guideline;
        bool zoomed;
        const char* text;
    };
    // Guideline 4 ends with the third level as LCpeak where the others print the second as LAFmax.
    // The split literal keeps the letter e of "ert" out of the hexadecimal escape before it.
    const Case cases[] = {
        {0, false, "Full Time: 70 LAeq / 90 LAFmax"},
        {2, true, "Zoomed Area: 70 LAeq / 90 LAFmax"},
        {3, false, "Full Tid: 70 LAeq / 90 LAFmax"},
        {3, true, "Inzoomad: 70 LAeq / 90 LAFmax"},
        {4, false, "Voll Zeit: 70 LAeq / 120 LCpeak"},
        {4, true,
         "Vergr\xC3\xB6\xC3\x9F"
         "ert: 70 LAeq / 120 LCpeak"},
    };
    for (const Case& c : cases) {
        LogInfoRecord info = Info(c.guideline);
        const SummaryInputs in{&info, false, c.zoomed ? zoomed : ZoomState{}, {}};
        EXPECT_EQ(SummaryText(log, in, {70.2, 90.4, 120.1}).toStdString(), c.text);
    }
}

}  // namespace
}  // namespace quorvant::test
