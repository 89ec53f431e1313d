/*
 * Builds the column names of a record listing once per log, then the matching value texts for one
 * record at a time. The constructor settles from the guideline and the octave flag which optional
 * groups exist, and Values follows the same flags in the same order, so a name and its value share
 * an index. Only a reference to the log is kept, so the log must outlive this object.
 */
#include "leq/RecordColumns.h"

#include <charconv>
#include <cstdio>

#include "leq/LogInfoRecord.h"

namespace quorvant {

namespace {

// Numbers start at 0, so "bandMin" becomes "bandMin0", "bandMin1" and so on.
void AddNumbered(std::vector<std::string>& names, const char* name)
{
    for (int band = 0; band < kBandCount; ++band) {
        names.push_back(name + std::to_string(band));
    }
}

// A value of a per-record series; empty when the log has no such series.
std::string SeriesValue(const std::vector<float>& series, std::size_t i, std::size_t count)
{
    // The size test also guards the index: a series that does not hold one value per record is
    // never read.
    return series.size() == count ? FloatText(series[i]) : std::string();
}

}  // namespace

RecordColumns::RecordColumns(const CLeqData& log) : log_(log)
{
    const std::int32_t guideline = log.LogInfo().guideline;
    const bool periods = guideline == kGuidelineBritish || guideline == kGuidelineBritishIndustrial;
    bands_ = log.IsOctave();
    rolling_ = periods;
    // Rolling columns need only one of the two British guidelines; band periods need the
    // Industrial one and octave data as well.
    bandPeriods_ = log.IsOctave() && guideline == kGuidelineBritishIndustrial;

    // These names must stay in the order in which Values pushes the broadband fields.
    names_ = {"time",        "minLevel",  "maxLevel",      "level",   "sessionLeq", "periodLeq",
              "intervalLeq", "duration",  "overload",      "peak",    "flags",      "temperature",
              "humidity",    "windSpeed", "windDirection", "reserved"};
    if (bands_) {
        for (const char* name :
             {"bandSessionLeq", "bandIntervalLeq", "bandMin", "bandMax", "bandLevel"}) {
            AddNumbered(names_, name);
        }
    }
    if (rolling_) {
        names_.push_back("rolling");
    }
    if (bandPeriods_) {
        AddNumbered(names_, "bandPeriod");
    }
}

// The index must be below the record count. The vector is cleared and refilled, so a caller can
// reuse one across records.
void RecordColumns::Values(std::size_t i, std::vector<std::string>& values) const
{
    values.clear();
    const LogRecord r = log_.BroadbandRecord(i);
    values.push_back(std::to_string(r.time));
    for (float value :
         {r.minLevel, r.maxLevel, r.level, r.sessionLeq, r.periodLeq, r.intervalLeq, r.duration}) {
        values.push_back(FloatText(value));
    }
    values.push_back(std::to_string(r.overload));
    values.push_back(FloatText(r.peak));
    values.push_back(std::to_string(r.flags));
    for (float value : {r.temperature, r.humidity, r.windSpeed, r.windDirection, r.reserved}) {
        values.push_back(FloatText(value));
    }
    const std::size_t count = log_.RecordCount();
    if (bands_) {
        // All bands of one array come before the next array, as the names were added.
        const OctaveLogRecord& o = log_.OctaveRecords()[i];
        for (const float* band :
             {o.bandSessionLeq, o.bandIntervalLeq, o.bandMin, o.bandMax, o.bandLevel}) {
            for (int b = 0; b < kBandCount; ++b) {
                values.push_back(FloatText(band[b]));
            }
        }
    }
    if (rolling_) {
        values.push_back(SeriesValue(log_.RollingSeries(), i, count));
    }
    if (bandPeriods_) {
        for (int b = 0; b < kBandCount; ++b) {
            values.push_back(SeriesValue(log_.BandPeriodSeries(b), i, count));
        }
    }
}

std::string FloatText(double value)
{
    char text[40];
    // Nine significant digits are enough for any 32-bit float to read back unchanged.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string ShortFloatText(double value)
{
    char text[40];
    // The cast matters: the shortest digits of the double would spell out the float's rounding
    // error, such as 102.30000305175781 instead of 102.3.
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, static_cast<float>(value));
    // to_chars writes no terminating zero, so the end pointer bounds the text.
    std::string shortest(text, end.ptr);
    if (shortest.find_first_of(".en") == std::string::npos) {
        shortest += ".0";  // "60.0", as a level is read; "inf" and "nan" stay as they are
    }
    return shortest;
}

}  // namespace quorvant
