/*
 * Checks the tables exported for the two British guidelines and the small helpers that name
 * periods, bands and microphone uncertainty. A test loads a synthetic log into the fixture, then
 * asks for Rows or Lines with a request that holds the visible-range choice, the interval in
 * seconds and the tab choice. Both work on the log loaded last, so the load has to come first. The
 * start offsets put period borders on known records, so stamps and markers can be compared with
 * times worked out by hand.
 */
#include "ReportFixture.h"
#include "report/BritishGuideline.h"
#include "report/ZoomState.h"

namespace quorvant::test {
namespace {

class BritishExport : public ReportFixture {
protected:
    // One-second records from 1 s on; the log starts `offset` seconds after a quarter hour.
    void LoadBritish(std::int32_t periodLength, std::uint32_t offset, std::uint32_t count)
    {
        // Period borders follow the clock, not the start of the log: with 900 s periods, offset
        // 600 puts the first border 300 s into the log.
        LogInfoRecord info = Info(kGuidelineBritish);
        info.guidelineParams.british.periodLength = periodLength;
        info.guidelineParams.british.rollingLength = 60;
        Load(Header(kEvening + offset), info, SecondRecords(count));
    }

    static std::vector<std::string> Stamps(const std::vector<std::string>& rows)
    {
        std::vector<std::string> stamps;
        for (const std::string& row : rows) {
            stamps.push_back(TabCells(row)[0]);
        }
        return stamps;
    }
};

// Quarter-hour periods: one row per period, stamped with its last record (the one at the
// quarter hour), plus the first and the last reported record.
TEST_F(BritishExport, IntervalOfOnePeriodGivesOneRowPerPeriod)
{
    // Borders fall at 300 s and 1200 s. The next would be at 2100 s, past the end, so the last row
    // closes an unfinished period. With interval 600 the rows count from the first record instead:
    // 1, 601, 1201, 1801, then the last at 2000.
    LoadBritish(900, 600, 2000);  // 20:10:00 .. 20:43:20
    EXPECT_EQ(Stamps(Rows({false, 900, true})),
              (std::vector<std::string>{"20:10:01", "20:15:00", "20:30:00", "20:43:20"}));
    // Another interval uses the time rule.
    EXPECT_EQ(
        Stamps(Rows({false, 600, true})),
        (std::vector<std::string>{"20:10:01", "20:20:01", "20:30:01", "20:40:01", "20:43:20"}));
}

TEST_F(BritishExport, EveryRecordRowMarksTheFirstRecordOfEachPeriod)
{
    // The record on the border still belongs to the period it ends, so the marker comes one record
    // later.
    LoadBritish(900, 600, 1300);  // phase 300: 1 .. 300 s period 0, 301 .. 1200 s period 1
    const std::vector<std::string> rows = Rows({false, 0, true});
    ASSERT_EQ(rows.size(), 1300u);
    std::vector<std::size_t> marked;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string> cells = TabCells(rows[i]);
        if (cells.back() == "New Period") {
            marked.push_back(i);
            // The first tab ends the last value cell, as in an unmarked row; the second leaves an
            // empty cell before the marker. Two tabs and ten characters make the 12 compared.
            EXPECT_EQ(rows[i].substr(rows[i].size() - 12), "\t\tNew Period");
        }
    }
    EXPECT_EQ(marked, (std::vector<std::size_t>{300, 1200}));  // records at 301 s and 1201 s
    EXPECT_EQ(TabCells(rows[300])[0], "20:15:01");
}

TEST_F(BritishExport, FixedWidthMarkerFollowsTheLastCell)
{
    // The log starts at 20:14:50, so the border is the record at 10 s and rows[10] opens the new
    // period. The 24 characters compared are the 12-wide cell, two blanks and the ten of the
    // marker.
    LoadBritish(900, 890, 20);  // period changes at the record at 11 s
    const std::vector<std::string> rows = Rows();
    // The LCpeak cell of record 11 (84.0) is padded to 12 before the marker.
    EXPECT_EQ(rows[10].substr(rows[10].size() - 24), "84.0          New Period");
    EXPECT_EQ(rows[9].find("New Period"), std::string::npos);
}

TEST_F(BritishExport, PeriodTextSetsThePeriodColumn)
{
    struct Case {
        std::int32_t periodLength;
        const char* text;
        std::size_t width;
    };
    // 5400 s is shown in minutes, while 90 s is no whole number of minutes and stays in seconds.
    // The four-character "120m" makes the column one wider.
    const Case cases[] = {{5400, "90m", 13}, {90, "90s", 13}, {900, "15m", 13}, {7200, "120m", 14}};
    for (const Case& c : cases) {
        EXPECT_EQ(BritishPeriodText(c.periodLength), c.text);
        LoadBritish(c.periodLength, 0, 3);
        const std::vector<std::string> lines = Lines({false, 0, true});
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            std::string("Time\tOVLD\tSession LAeq\tPeriod LAeq ") + c.text +
                                "\tLAF[dBA]\tMin[dBA]\tMax[dBA]\tLCpeak[dBC]"),
                  lines.end())
            << c.text;
        const std::string row = Rows()[0];
        // Time 11 + OVLD 7 + Session LAeq 14, then the period column, then LAF.
        const std::string periodCell = row.substr(32, c.width + 1);
        EXPECT_EQ(periodCell.find_first_not_of("0123456789."), 4u) << c.text;
        // The extra character taken after the cell must already be the LAF value, and the one
        // before it a blank. Together they pin the width from both sides.
        EXPECT_NE(periodCell.back(), ' ') << c.text;
        EXPECT_EQ(periodCell[c.width - 1], ' ') << c.text;
    }
}

TEST(BritishGuideline, UncertaintyByMicrophoneClass)
{
    EXPECT_EQ(BritishMeasurementUncertainty(1), 1.0);
    EXPECT_EQ(BritishMeasurementUncertainty(2), 1.5);
    EXPECT_EQ(BritishMeasurementUncertainty(0), 0.0);
    EXPECT_EQ(BritishMeasurementUncertainty(3), 0.0);
}

TEST(BritishGuideline, OctaveBandLabels)
{
    // The index is the band number used elsewhere: 1 is 31.5 Hz and 6 is 1 kHz. The loop runs to
    // kBandCount, so the list needs an entry for each band.
    const char* labels[] = {"16Hz", "31.5Hz", "63Hz", "125Hz", "250Hz", "500Hz",
                            "1kHz", "2kHz",   "4kHz", "8kHz",  "16kHz"};
    for (int band = 0; band < kBandCount; ++band) {
        EXPECT_EQ(OctaveBandLabel(band), labels[band]);
    }
}

class BritishIndustrialExport : public ReportFixture {
protected:
    static LogInfoRecord IndustrialInfo(bool octaveLogging)
    {
        LogInfoRecord info = Info(kGuidelineBritishIndustrial);
        if (octaveLogging) {
            SetIndustrialSettings(info, 60, {1, 6});
        } else {
            SetIndustrialSettings(info, 60, {});
        }
        return info;
    }

    static std::vector<OctaveLogRecord> BandRecords(std::uint32_t count)
    {
        std::vector<OctaveLogRecord> records;
        for (std::uint32_t t = 1; t <= count; ++t) {
            OctaveLogRecord record = OctaveRecord(t, 60.0f, 60.0f);
            // Over the whole log the energy mean is 10*log10((10^4 + 10^5) / 2) = 47.4, shown as
            // 47. A span wholly after 50 s gives 50, so the two spans can be told apart; band 6
            // stays at 55 in both.
            record.bandIntervalLeq[1] = t <= 50 ? 40.0f : 50.0f;
            record.bandIntervalLeq[6] = 55.0f;
            record.bandSessionLeq[1] = 47.0f;
            record.bandSessionLeq[6] = 55.0f;
            records.push_back(record);
        }
        return records;
    }
};

TEST_F(BritishIndustrialExport, PlainLogGivesTheBritishTable)
{
    Load(Header(kEvening), IndustrialInfo(false), SecondRecords(5));
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Leq:", 0) == 0; }),
              0);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Time       OVLD   Session LAeq  Period LAeq  LAF[dBA] Min[dBA] Max[dBA] "
                        "LCpeak[dBC]"),
              lines.end());
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "National Standard/Guideline:British Industrial"),
        lines.end());
}

// The band lines cover the graph's visible span even when the whole log is exported.
TEST_F(BritishIndustrialExport, BandLinesFollowTheVisibleSpan)
{
    Load(Header(kEvening, kLogFlagOctave), IndustrialInfo(true), BandRecords(100));
    std::vector<std::string> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Leq:                     47 dB@31.5Hz"),
              lines.end());
    page.zoom = ZoomedView(log, 70.0, 80.0);  // draws 59 .. 91: 31.5 Hz all at 50 dB
    lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Leq:                     50 dB@31.5Hz"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Leq:                     55 dB@1kHz"),
              lines.end());
    // The default request ignores the zoom for rows, so all 100 remain although the band lines
    // have changed.
    EXPECT_EQ(Rows().size(), 100u);
}

}  // namespace
}  // namespace quorvant::test
