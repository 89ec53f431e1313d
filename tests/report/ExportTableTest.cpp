/*
 * Checks the rows, columns and header lines of the text export, mostly with the generic guideline.
 * Each test builds records, loads them, sets page options or a zoom where needed, and splits the
 * exported rows into cells. SecondRecords supplies one record a second with levels that repeat
 * from 60 to 66, so means and extremes can be recomputed here and compared as text. Interval rows
 * are the main subject: some cells are folded from the records since the previous row, others come
 * from the record that closes the row.
 */
#include <cmath>

#include "ReportFixture.h"
#include "ScopedTimeZone.h"
#include "report/ReportTexts.h"
#include "report/ZoomState.h"

namespace quorvant::test {
namespace {

class ExportTable : public ReportFixture {};

// Takes the plain mean of the decibel values, not an energy mean, over both end times. The divisor
// is the length of the span, so the records must be one second apart without gaps: 62 to 120
// divides by 59.
double MeanLevel(const std::vector<LogRecord>& records, std::uint32_t from, std::uint32_t to)
{
    double sum = 0.0;
    for (const LogRecord& record : records) {
        if (record.time >= from && record.time <= to) {
            sum += record.level;
        }
    }
    return sum / (to - from + 1);
}

TEST_F(ExportTable, IntervalRowsFoldTheRecordsSinceThePreviousRow)
{
    const std::vector<LogRecord> records = SecondRecords(130);
    // With interval 60 the rows close at 1, 61, 121 and, as the log ends there, 130.
    Load(Header(kEvening), Info(kGuidelineGeneric), records);
    const std::vector<std::string> rows = Rows({false, 60, true});
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::string> stamps = {"20:00:01", "20:01:01", "20:02:01", "20:02:10"};
    // Rows are stamped by their closing record, which is not folded in: 61 holds 2 .. 60,
    // the last row the records after 121 up to, not including, the last record.
    const std::pair<std::uint32_t, std::uint32_t> folded[] = {
        {1, 1}, {2, 60}, {62, 120}, {122, 129}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string> cells = TabCells(rows[i]);
        ASSERT_EQ(cells.size(), 7u) << rows[i];
        EXPECT_EQ(cells[0], stamps[i]);
        EXPECT_EQ(cells[3],
                  FormatText("%.1f", MeanLevel(records, folded[i].first, folded[i].second)))
            << "row " << i;
    }
    // Extremes of 2 .. 60: levels run through 60 .. 66.
    EXPECT_EQ(TabCells(rows[1])[4], "57.0");
    // Each record's minimum, maximum and peak lie 3 below, 4 above and 20 above its level, so the
    // extremes are 60 - 3, 66 + 4 and 66 + 20.
    EXPECT_EQ(TabCells(rows[1])[5], "70.0");
    EXPECT_EQ(TabCells(rows[1])[6], "86.0");
}

TEST_F(ExportTable, IntervalRowsCarryTheirOwnRecordsLeqAndOverload)
{
    std::vector<LogRecord> records = SecondRecords(70);
    records[60].overload = 1;  // t = 61, the record that closes the second row
    // The Leq cell is the closing record's stored session value, so this odd number must appear
    // unchanged instead of being averaged with its neighbours.
    records[60].sessionLeq = 71.5f;
    records[30].overload = 1;  // folded into a row: its overload is not shown
    Load(Header(kEvening), Info(kGuidelineGeneric), records);
    const std::vector<std::string> rows = Rows({false, 60, true});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(TabCells(rows[1])[1], "*");
    EXPECT_EQ(TabCells(rows[1])[2], "71.5");
    // A row without overload holds one blank, not an empty cell.
    EXPECT_EQ(TabCells(rows[0])[1], " ");
}

TEST_F(ExportTable, SingleRecordWithIntervalGivesItsOwnRow)
{
    Load(Header(kEvening), Info(kGuidelineGeneric),
         std::vector<LogRecord>{Record(10, 64.0f, 64.5f)});
    const std::vector<std::string> rows = Rows({false, 60, true});
    // The record is both first and last, yet it must give one row. Nothing precedes it to fold, so
    // its own values are shown.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "20:00:10\t \t64.5\t64.0\t61.0\t68.0\t84.0\t");
}

TEST_F(ExportTable, IntervalNotBeyondTheFirstRecordGivesEveryRecord)
{
    std::vector<LogRecord> records;
    for (std::uint32_t t = 10; t <= 100; t += 10) {
        records.push_back(Record(t, 60.0f, 60.0f));
    }
    Load(Header(kEvening), Info(kGuidelineGeneric), records);
    // The first record is at 10 s, so an interval of 10 does not reach beyond it and no record is
    // left out.
    EXPECT_EQ(Rows({false, 10, false}).size(), records.size());
    // The record at 20 s comes only 10 s after the first row, less than 11, so the one at 30 s
    // closes the next. The last record gets a row although just 10 s have passed.
    EXPECT_EQ(Rows({false, 11, false}).size(), 6u);  // 10, 30, 50, 70, 90 and the last
}

TEST_F(ExportTable, FixedWidthCellsAndMissingWeather)
{
    std::vector<LogRecord> records = SecondRecords(2);
    // -255 marks a reading that was not recorded; it must come out as a dot, never as a number.
    records[0].temperature = -255.0f;
    records[0].windDirection = 270.0f;
    records[0].windSpeed = -255.0f;
    records[0].humidity = 45.4f;
    records[1].temperature = 21.5f;
    records[1].windDirection = -255.0f;
    records[1].windSpeed = 3.25f;
    records[1].humidity = -255.0f;
    page.options.includeWeather = true;
    Load(Header(kEvening, kLogFlagWeather), Info(kGuidelineGeneric), records);
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The text must not be longer than the width, as the unsigned subtraction would wrap to a huge
    // count.
    const auto cell = [](const std::string& text, std::size_t width) {
        return text + std::string(width - text.size(), ' ');
    };
    // The first seven widths add up to 68, which is where the weather columns start and where the
    // second row is cut below.
    EXPECT_EQ(rows[0], cell("20:00:01", 11) + cell(" ", 7) + cell("63.0", 11) + cell("61.0", 9) +
                           cell("58.0", 9) + cell("65.0", 9) + cell("81.0", 12) + cell(".", 9) +
                           cell("270", 12) + cell(".", 16) + cell("45", 16));
    // 21.5 and 3.25 are halfway cases and round to even, as printf does.
    EXPECT_EQ(rows[1].substr(68), cell("22", 9) + cell(".", 12) + cell("3.2", 16) + cell(".", 16));
}

TEST_F(ExportTable, TabRowsEndWithATabAndTheHeaderDoesNot)
{
    page.options.includeWeather = true;
    Load(Header(kEvening, kLogFlagWeather), Info(kGuidelineGeneric), SecondRecords(3));
    const std::vector<std::string> lines = Lines({false, 0, true});
    const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Time\tOVLD", 0) == 0;
    });
    ASSERT_NE(header, lines.end());
    // The literal is split after the degree byte because C is a hex digit and would otherwise be
    // read as part of the escape.
    EXPECT_EQ(*header,
              "Time\tOVLD\tLeq[LAeq]\tSPL[dB]\tMin[dB]\tMax[dB]\tLCpeak[dB]\tTemp[\xB0"
              "C]\tWind Dir[\xB0]\tWind Speed[m/s]\tRel.Humidity[%]");
    // Rows run from the header to the end marker with nothing between them; 7 level cells and 4
    // weather cells make 11.
    for (auto row = header + 1; *row != ";END"; ++row) {
        EXPECT_EQ(TabCells(*row).size(), 11u);
        EXPECT_EQ(row->back(), '\t');
    }
}

TEST_F(ExportTable, WeatherColumnsNeedLoggedWeatherAndTheOption)
{
    // First the option without logged weather, then logged weather without the option: either one
    // missing leaves the 7 level columns.
    Load(Header(kEvening), Info(kGuidelineGeneric), SecondRecords(3));
    page.options.includeWeather = true;
    EXPECT_EQ(TabCells(Rows({false, 0, true})[0]).size(), 7u);
    Load(Header(kEvening, kLogFlagWeather), Info(kGuidelineGeneric), SecondRecords(3));
    page.options.includeWeather = false;
    EXPECT_EQ(TabCells(Rows({false, 0, true})[0]).size(), 7u);
}

// Interval rows average the weather of the records that carry it; a sensor gap does not pull
// the mean towards the -255 marker, and wind directions average as directions.
TEST_F(ExportTable, IntervalWeatherMeansSkipMissingReadings)
{
    std::vector<LogRecord> records = SecondRecords(5);
    // Counting the marker as a reading would give (20 - 255 + 30) / 3, about -68, instead of 25.
    // Record 5 closes the row with 10 degrees, which must stay out of the mean as well.
    const float temperatures[] = {10.0f, 20.0f, -255.0f, 30.0f, 10.0f};
    const float directions[] = {0.0f, 80.0f, 100.0f, -255.0f, 0.0f};
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].temperature = temperatures[i];
        records[i].windDirection = directions[i];
        records[i].windSpeed = -255.0f;
        records[i].humidity = 50.0f + static_cast<float>(i);
    }
    page.options.includeWeather = true;
    Load(Header(kEvening, kLogFlagWeather), Info(kGuidelineGeneric), records);
    const std::vector<std::string> rows = Rows({false, 4, true});
    ASSERT_EQ(rows.size(), 2u);
    // The row of record 5 folds records 2, 3 and 4.
    const std::vector<std::string> cells = TabCells(rows[1]);
    ASSERT_EQ(cells.size(), 11u);
    EXPECT_EQ(cells[7], "25");   // (20 + 30) / 2
    EXPECT_EQ(cells[8], "90");   // 80 and 100 degrees
    EXPECT_EQ(cells[9], ".");    // no record carries a speed
    EXPECT_EQ(cells[10], "52");  // (51 + 52 + 53) / 3
}

TEST_F(ExportTable, FahrenheitShowsTemperaturesInFahrenheit)
{
    std::vector<LogRecord> records = SecondRecords(2);
    records[0].temperature = 20.0f;
    // The marker has to be recognised before conversion: -255 turned into Fahrenheit would be -427
    // and no longer look missing.
    records[1].temperature = -255.0f;
    page.options.includeWeather = true;
    page.options.fahrenheit = true;
    Load(Header(kEvening, kLogFlagWeather), Info(kGuidelineGeneric), records);
    const std::vector<std::string> lines = Lines({false, 0, true});
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Start Temperature:\t68 \xB0"
                        "F"),
              lines.end());
    const std::vector<std::string> rows = Rows({false, 0, true});
    // 20 * 9 / 5 + 32 = 68, in the column as in the header line above.
    EXPECT_EQ(TabCells(rows[0])[7], "68");
    EXPECT_EQ(TabCells(rows[1])[7], ".");
}

TEST_F(ExportTable, ZoomedExportShowsTheSpanLeqAndTheSpansResults)
{
    std::vector<LogRecord> records = SecondRecords(100);
    records[49].maxLevel = 99.0f;   // inside the zoom
    records[89].maxLevel = 105.0f;  // outside it
    Load(Header(kEvening), Info(kGuidelineGeneric), records);
    page.zoom = ZoomedView(log, 40.0, 60.0);  // the graph draws 29 .. 71
    // The indexes and counts below are built on these two bounds, so a different drawn span should
    // stop the test here.
    ASSERT_EQ(page.zoom.firstVisibleTime, 29);
    ASSERT_EQ(page.zoom.lastVisibleTime, 71);
    const std::vector<std::string> lines = Lines({true, 0, true});
    const std::vector<std::string> rows = Rows({true, 0, true});
    // Both ends count: 71 - 29 + 1 = 43 rows, while the duration below is the 42 s between them.
    ASSERT_EQ(rows.size(), 43u);
    EXPECT_EQ(TabCells(rows.front())[0], "20:00:29");
    EXPECT_EQ(TabCells(rows.back())[0], "20:01:11");
    // The span's first record seeds it; each later row shows the energy mean since then.
    EXPECT_EQ(TabCells(rows[0])[2], FormatText("%.1f", records[28].intervalLeq));
    long double energy = 0.0L;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // The sum starts with the record at 30 s. The one at 29 s only fills the first row, so row
        // i divides by i and not by i + 1.
        energy += std::pow(10.0L, records[28 + i].intervalLeq / 10.0L);
        const double expected = static_cast<double>(10.0L * std::log10(energy / i));
        EXPECT_EQ(TabCells(rows[i])[2], FormatText("%.1f", static_cast<float>(expected)))
            << "row " << i;
    }
    // After the loop the sum holds the 42 records from 30 to 71 s, and the header's final value
    // must agree with the last row.
    const double spanLeq = static_cast<double>(10.0L * std::log10(energy / 42));
    const auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Log Started:\tMay 14 2024  20:00:29"));
    EXPECT_TRUE(has("Log Duration:\t42s"));
    EXPECT_TRUE(
        has(FormatText("Final LAeq:\t%.0f dB \xB1"
                       "0.0 dB MU",
                       spanLeq)));
    // The 105 at 90 s lies outside the span, so the header shows 99. The literal is split because
    // the 0 after the escape is a hex digit.
    EXPECT_TRUE(
        has("Max LAFmax:\t99 dB \xB1"
            "0.0 dB MU"));
}

TEST_F(ExportTable, ZoomedPageExportedWholeCoversTheLog)
{
    Load(Header(kEvening), Info(kGuidelineGeneric), SecondRecords(100));
    page.zoom = ZoomedView(log, 40.0, 60.0);
    const std::vector<std::string> rows = Rows({false, 0, true});
    ASSERT_EQ(rows.size(), 100u);
    // The request asks for the whole log, so the column keeps the stored values and no span Leq,
    // although the page is still zoomed.
    EXPECT_EQ(TabCells(rows[50])[2], "63.0");  // the stored session Leq
}

TEST_F(ExportTable, UnknownGuidelinesExportAsGeneric)
{
    for (const std::int32_t guideline : {0, 1, 4, 99, -3}) {
        // Compares addresses: unknown ids, negative ones included, must get the very same writer
        // object, not just one with equal output.
        EXPECT_EQ(&writers.ForExport(guideline), &writers.ForExport(kGuidelineGeneric));
    }
    // Id 1 is converted when a file is loaded, so a loaded log shows the others.
    for (const std::int32_t guideline : {4, 99, -3}) {
        Load(Header(kEvening), Info(guideline), SecondRecords(3));
        const std::vector<std::string> lines = Lines();
        EXPECT_NE(
            std::find(lines.begin(), lines.end(), "National Standard/Guideline:<Unspecified>"),
            lines.end())
            << guideline;
        EXPECT_EQ(lines.back(), ";END");
    }
}

// A log that runs through a daylight-saving change: its rows stay one a minute and its length
// stays what was measured; only the clock texts jump, as the local clock did.
TEST_F(ExportTable, ALogThroughADaylightSavingChangeKeepsItsRowsAndLength)
{
    // Has to exist before the first load and outlive the last row, since the clock texts depend on
    // the zone in force.
    const test::ScopedTimeZone stockholm("Europe/Stockholm");
    const struct {
        const char* what;
        std::uint32_t start;
        std::vector<std::string> stamps;
    } cases[] = {
        {"clocks forward",
         1743296280,  // 2025-03-30 01:58:00 CET
         {"01:58:01", "01:59:01", "03:00:01", "03:01:01", "03:02:00"}},
        {"clocks back",
         1761440280,  // 2025-10-26 02:58:00 CEST
         {"02:58:01", "02:59:01", "02:00:01", "02:01:01", "02:02:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(Header(c.start), Info(kGuidelineGeneric), SecondRecords(240));
        const std::vector<std::string> rows = Rows({false, 60, true});
        // The loop below indexes the expected stamps by row, so the counts must agree first.
        ASSERT_EQ(rows.size(), c.stamps.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(TabCells(rows[i])[0], c.stamps[i]) << "row " << i;
        }
        std::string duration;
        log.FormatDuration(duration, 0);
        // 240 records of one second. Subtracting clock texts would give an hour too much when
        // clocks go forward and a negative length when they go back.
        EXPECT_EQ(duration, "04m00s");
    }
}

}  // namespace
}  // namespace quorvant::test
