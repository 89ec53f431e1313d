#include <string>

#include "cli/CliCommands.h"
#include "cli/CliLog.h"

namespace quorvant::cli {

namespace {

// Which column groups a log has beyond the broadband fields.
struct DumpColumns {
    bool bands = false;
    bool rolling = false;
    bool bandPeriods = false;
};

DumpColumns ColumnsOf(const CLeqData& log)
{
    const std::int32_t guideline = log.LogInfo().guideline;
    const bool periods = guideline == kGuidelineBritish || guideline == kGuidelineBritishIndustrial;
    return {log.IsOctave(), periods, log.IsOctave() && guideline == kGuidelineBritishIndustrial};
}

void AppendNumbered(std::string& line, const char* name)
{
    for (int band = 0; band < kBandCount; ++band) {
        line += ',';
        line += name;
        line += std::to_string(band);
    }
}

std::string HeaderLine(const DumpColumns& columns)
{
    std::string line =
        "time,minLevel,maxLevel,level,sessionLeq,periodLeq,intervalLeq,duration,overload,peak,"
        "flags,temperature,humidity,windSpeed,windDirection,reserved";
    if (columns.bands) {
        for (const char* name :
             {"bandSessionLeq", "bandIntervalLeq", "bandMin", "bandMax", "bandLevel"}) {
            AppendNumbered(line, name);
        }
    }
    if (columns.rolling) {
        line += ",rolling";
    }
    if (columns.bandPeriods) {
        AppendNumbered(line, "bandPeriod");
    }
    return line;
}

void AppendFloat(std::string& line, double value)
{
    line += ',';
    line += FloatText(value);
}

// A value of a per-record series; an empty cell when the log has no such series.
void AppendSeriesValue(std::string& line, const std::vector<float>& series, std::size_t i,
                       std::size_t count)
{
    line += ',';
    if (series.size() == count) {
        line += FloatText(series[i]);
    }
}

std::string RecordLine(const CLeqData& log, std::size_t i, const DumpColumns& columns)
{
    const LogRecord r = log.BroadbandRecord(i);
    std::string line = std::to_string(r.time);
    for (float value :
         {r.minLevel, r.maxLevel, r.level, r.sessionLeq, r.periodLeq, r.intervalLeq, r.duration}) {
        AppendFloat(line, value);
    }
    line += ',' + std::to_string(r.overload);
    AppendFloat(line, r.peak);
    line += ',' + std::to_string(r.flags);
    for (float value : {r.temperature, r.humidity, r.windSpeed, r.windDirection, r.reserved}) {
        AppendFloat(line, value);
    }
    const std::size_t count = log.RecordCount();
    if (columns.bands) {
        const OctaveLogRecord& o = log.OctaveRecords()[i];
        for (const float* band :
             {o.bandSessionLeq, o.bandIntervalLeq, o.bandMin, o.bandMax, o.bandLevel}) {
            for (int b = 0; b < kBandCount; ++b) {
                AppendFloat(line, band[b]);
            }
        }
    }
    if (columns.rolling) {
        AppendSeriesValue(line, log.RollingSeries(), i, count);
    }
    if (columns.bandPeriods) {
        for (int b = 0; b < kBandCount; ++b) {
            AppendSeriesValue(line, log.BandPeriodSeries(b), i, count);
        }
    }
    return line;
}

}  // namespace

int RunDump(const CliOptions& options, std::ostream& out, std::ostream& err)
{
    CLeqData log;
    int status = kExitOk;
    if (!LoadLogFile(log, options, err, status)) {
        return status;
    }
    const DumpColumns columns = ColumnsOf(log);
    out << HeaderLine(columns) << "\n";
    for (std::size_t i = 0; i < log.RecordCount(); ++i) {
        out << RecordLine(log, i, columns) << "\n";
    }
    return out.good() ? kExitOk : kExitFailed;
}

}  // namespace quorvant::cli
