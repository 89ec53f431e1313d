// Whole export files compared byte for byte with files under golden/.
//
// How the golden files were checked: each was produced once by the export, then read line by
// line against the layout rules of the text export (label padding to 25 characters, the order of
// the header blocks, column widths counted with a ruler, CR LF ends, Windows-1252 bytes for
// "°", "±", "ö", "ä", "å" checked with a hex dump, the end marker last) and every number was
// recomputed by hand from the fixture below: means of interval rows, extremes, energy averages of
// zoomed and block spans, the clock times in the test time zone (UTC+1) and the duration texts.
// Notes next to each case say what that case pins down. Set QUORVANT_UPDATE_GOLDEN=1 to rewrite
// them after a deliberate change, and check the difference by hand again.

#include <cstdlib>
#include <fstream>

#include "ReportFixture.h"
#include "report/ZoomState.h"

namespace quorvant::test {
namespace {

class GoldenExport : public ReportFixture {
protected:
    void ExpectGolden(const std::string& name, const ExportRequest& request)
    {
        const std::string bytes = Export(request);
        const std::string path = std::string(QUORVANT_GOLDEN_DIR) + "/" + name;
        if (std::getenv("QUORVANT_UPDATE_GOLDEN") != nullptr) {
            std::ofstream(path, std::ios::binary) << bytes;
        }
        const std::string expected = ReadFile(path);
        ASSERT_FALSE(expected.empty()) << "missing golden file " << path;
        EXPECT_EQ(bytes, expected) << "export differs from " << path;
    }
};

LogInfoRecord FilledInfo(std::int32_t guideline)
{
    LogInfoRecord info = Info(guideline);
    SetText(info.programVersion, "Version 1.x, Build: Feb  9 2009");
    SetText(info.event, "Summer Gala");
    SetText(info.place, "Malm\xF6 Arena");  // Windows-1252 as stored
    SetText(info.engineer, "Ada Berg");
    SetText(info.company, "Sound Control AB");
    SetText(info.address[0], "Box 12");
    SetText(info.address[2], "211 20 Malm\xF6");
    SetText(info.micName, "C:\\Mics\\MK255.mic");
    SetText(info.micVerificationDate, "2024-04-30");
    info.micClass = 1;
    info.micSensitivity = 0.0502;
    info.micCalibrationDate = 1714521600;  // 2024-05-01 01:00 local
    info.leqWarningLevel = 100.0;
    info.lmaxWarningLevel = 110.0;
    info.peakWarningLevel = 135.0;
    info.startTemperature = 18.6;
    return info;
}

LogHeader CorrectedHeader(std::uint32_t startTime, std::uint32_t flags)
{
    LogHeader header = Header(startTime, flags);
    header.leqCorrection = 0.5;
    header.levelCorrection = 0.3;
    header.uncertainty = 1.0;
    header.sensitivityStart = 0.0502;
    header.sensitivityStop = 0.0500;
    return header;
}

// Six records with every column different; record 4 overloaded; weather with gaps.
std::vector<LogRecord> WeatherRecords()
{
    std::vector<LogRecord> records;
    const float levels[] = {61.2f, 64.8f, 70.05f, 88.4f, 66.6f, 59.9f};
    const float sessions[] = {61.7f, 63.6f, 66.9f, 82.3f, 80.9f, 79.8f};
    for (std::uint32_t i = 0; i < 6; ++i) {
        LogRecord record = Record(i + 1, levels[i], sessions[i]);
        record.temperature = 18.0f + static_cast<float>(i) * 0.4f;
        record.windDirection = 90.0f * static_cast<float>(i);
        record.windSpeed = 1.25f * static_cast<float>(i);
        record.humidity = 40.0f + static_cast<float>(i);
        records.push_back(record);
    }
    records[3].overload = 1;
    records[3].peak = 121.7f;
    records[2].temperature = -255.0f;
    records[4].windSpeed = -255.0f;
    return records;
}

// Everything of the Generic header, fixed widths, weather columns, a two-line comment.
TEST_F(GoldenExport, GenericFixedWidthWithWeatherAndComment)
{
    page.options.includeWeather = true;
    page.options.printoutComment = "Doors opened at 20:00.\nWind from the sea.";
    Load(CorrectedHeader(kEvening, kLogFlagWeather), FilledInfo(kGuidelineGeneric),
         WeatherRecords(), "gala.leq");
    ExpectGolden("generic_fixed_weather.txt", {false, 0, false});
}

// "AU" widens the Leq column to 12; slow time weighting; interval rows of 3 s; no device name
// and no calibration date, so the fallbacks show.
TEST_F(GoldenExport, GenericAuWeightingWithIntervalRows)
{
    LogHeader header = CorrectedHeader(kEvening, kLogFlagSlow);
    header.weighting = kWeightingAU;
    header.sensitivityStop = 0.0;  // no difference line
    LogInfoRecord info = FilledInfo(kGuidelineGeneric);
    info.micCalibrationDate = 0;
    SetText(info.micName, "");
    info.micClass = 3;
    Load(header, info, WeatherRecords(), "au.leq");
    ExpectGolden("generic_au_interval.txt", {false, 3, false});
}

// Zoomed tab-separated export: the span Leq column, the zoom's results and start time.
TEST_F(GoldenExport, GenericZoomedTabSeparated)
{
    Load(CorrectedHeader(kEvening, 0), FilledInfo(kGuidelineGeneric), SecondRecords(40),
         "zoom.leq");
    page.zoom = ZoomedView(log, 20.0, 25.0);  // draws 9 .. 36
    ExpectGolden("generic_zoomed_tab.txt", {true, 0, true});
}

LogInfoRecord BritishInfo(std::int32_t periodLength)
{
    LogInfoRecord info = FilledInfo(kGuidelineBritish);
    info.guidelineParams.british.periodLength = periodLength;
    info.guidelineParams.british.rollingLength = 300;
    return info;
}

// One row per 60-second period plus the first and last records, period markers, tab form with
// the period text in the header.
TEST_F(GoldenExport, BritishPeriodRowsTabSeparated)
{
    Load(CorrectedHeader(kEvening + 30, 0), BritishInfo(60), SecondRecords(150), "british.leq");
    ExpectGolden("british_period_rows_tab.txt", {false, 60, true});
}

// Every record a row in fixed widths with a 90 s period: "90s", a 13-wide period column.
TEST_F(GoldenExport, BritishEveryRecordFixedWidth)
{
    Load(CorrectedHeader(kEvening + 85, 0), BritishInfo(90), SecondRecords(8), "british90.leq");
    ExpectGolden("british_every_record_fixed.txt", {false, 0, false});
}

std::vector<OctaveLogRecord> OctaveRecords(std::uint32_t count)
{
    std::vector<OctaveLogRecord> records;
    for (std::uint32_t t = 1; t <= count; ++t) {
        OctaveLogRecord record = OctaveRecord(t, 60.0f + static_cast<float>(t % 5), 62.0f);
        for (int band = 1; band < kBandCount; ++band) {
            const float level = 40.0f + static_cast<float>(band) + static_cast<float>(t % 3);
            record.bandIntervalLeq[band] = level;
            record.bandSessionLeq[band] = 45.0f + static_cast<float>(band);
            record.bandMax[band] = level + 5.0f;
            record.bandMin[band] = level - 5.0f;
            record.bandLevel[band] = level;
        }
        records.push_back(record);
    }
    return records;
}

// Octave log with the 31.5 Hz and 1 kHz bands: the "Leq:" band lines over the visible span and
// the band session and period columns.
TEST_F(GoldenExport, BritishIndustrialOctaveBands)
{
    LogInfoRecord info = FilledInfo(kGuidelineBritishIndustrial);
    SetIndustrialSettings(info, 4, {1, 6});
    Load(CorrectedHeader(kEvening, kLogFlagOctave), info, OctaveRecords(6), "octave.leq");
    ExpectGolden("british_industrial_octave.txt", {false, 0, false});
}

LogInfoRecord SpInfoInfo(std::int32_t arrangement)
{
    LogInfoRecord info = FilledInfo(kGuidelineSpInfo);
    SpInfoParams& params = info.guidelineParams.spInfo;
    params.arrangementType = arrangement;
    params.k1 = -2.5;
    params.k3Position1 = 98.0;
    params.k3Position2 = 93.0;
    params.sigma1 = 1.2;
    params.sigma2 = 1.0;
    params.audienceAgeClass = 1;
    params.referenceLevel = 101.0;
    params.measuredLevel = 95.0;
    info.leqWarningLevel = 94.4;
    info.lmaxWarningLevel = 107.4;
    return info;
}

// Ten-second records from 20:07:30 to 21:05:00 with a louder second quarter hour.
std::vector<LogRecord> EventRecords()
{
    std::vector<LogRecord> records;
    for (std::uint32_t t = 10; t <= 3460; t += 10) {
        const bool loud = t >= 1360 && t < 2260;  // 20:30 .. 20:45
        LogRecord record = Record(t, loud ? 96.0f : 90.0f, 92.0f);
        record.duration = 10.0f;
        records.push_back(record);
    }
    return records;
}

// Moving audience: three quarter-hour blocks (the partial one from 21:00 dropped), K3 and the
// K5 warning, the Swedish texts, interval rows of ten minutes.
TEST_F(GoldenExport, SpInfoMovingAudience)
{
    page.options.printoutComment = "Kontroll utf\xC3\xB6rd.";  // UTF-8, as the program holds it
    Load(CorrectedHeader(kEvening + 440, 0), SpInfoInfo(0), EventRecords(), "event.leq");
    ExpectGolden("spinfo_moving.txt", {false, 600, false});
}

// Seated audience, tab form: a 60-minute and a shorter last block, LAeq,ARR of the whole log.
TEST_F(GoldenExport, SpInfoSeatedAudienceTabSeparated)
{
    Load(CorrectedHeader(kEvening + 440, 0), SpInfoInfo(3), EventRecords(), "concert.leq");
    ExpectGolden("spinfo_seated_tab.txt", {false, 1200, true});
}

}  // namespace
}  // namespace quorvant::test
