/*
 * Builds synthetic logs for the report tests and takes exports apart again. Record, header and
 * info builders fill plain structs in memory; WriteAndLoad sends them through a file, normally in
 * a TemporaryFolder, so a test reads what the loader made of them. ExportLines cuts the exported
 * bytes into lines and checks the line ends on the way. The time zone of the whole process is set
 * during static initialization, because the expected clock times depend on it.
 */
#include "ReportTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "leq/CLeqFileWriter.h"

namespace quorvant::test {

namespace {

// The 1 overwrites a TZ already set in the environment, and tzset makes the C library take it up.
const bool kTimeZonePinned = [] {
    setenv("TZ", kTestTimeZone, 1);
    tzset();
    return true;
}();

// A template, since both record types share these field names. Minimum, maximum and peak follow
// from the level: 90 dB gives 87, 94 and 110, and expected maxima in the tests rely on that.
template <class AnyRecord>
void FillLevels(AnyRecord& record, std::uint32_t time, float level, float sessionLeq)
{
    record.time = time;
    record.level = level;
    record.minLevel = level - 3.0f;
    record.maxLevel = level + 4.0f;
    record.sessionLeq = sessionLeq;
    record.periodLeq = 0.0f;
    record.intervalLeq = level;
    record.duration = 1.0f;
    record.overload = 0;
    record.peak = level + 20.0f;
    record.flags = 0;
    record.temperature = kNotRecorded;
    record.humidity = kNotRecorded;
    record.windSpeed = kNotRecorded;
    record.windDirection = kNotRecorded;
    record.reserved = kNotRecorded;
}

}  // namespace

LogRecord Record(std::uint32_t time, float level, float sessionLeq)
{
    LogRecord record{};
    FillLevels(record, time, level, sessionLeq);
    return record;
}

OctaveLogRecord OctaveRecord(std::uint32_t time, float level, float sessionLeq)
{
    OctaveLogRecord record{};
    FillLevels(record, time, level, sessionLeq);
    for (int band = 0; band < kBandCount; ++band) {
        record.bandSessionLeq[band] = kUnusedBand;
        record.bandIntervalLeq[band] = kUnusedBand;
        record.bandMin[band] = kUnusedBand;
        record.bandMax[band] = kUnusedBand;
        record.bandLevel[band] = kUnusedBand;
    }
    return record;
}

// The level cycles through seven values: base 60 gives 61 to 66, then 60 at t = 7. The session Leq
// is a fixed base + 3, not computed from the levels.
std::vector<LogRecord> SecondRecords(std::uint32_t count, float baseLevel)
{
    std::vector<LogRecord> records;
    for (std::uint32_t t = 1; t <= count; ++t) {
        const float level = baseLevel + static_cast<float>(t % 7);
        records.push_back(Record(t, level, baseLevel + 3.0f));
    }
    return records;
}

LogHeader Header(std::uint32_t startTime, std::uint32_t flags)
{
    LogHeader header{};
    header.version = kCurrentLogVersion;
    header.flags = flags;
    header.startTime = startTime;
    header.weighting = kWeightingA;
    return header;
}

LogInfoRecord Info(std::int32_t guideline)
{
    LogInfoRecord info{};
    info.tag = kLogInfoTag;
    info.guideline = guideline;
    info.startTemperature = 20.0;
    return info;
}

// Octave logging is switched on by a non-empty list. Each band is used directly as an index into
// bandFlags, so it must lie within that array.
void SetIndustrialSettings(LogInfoRecord& info, std::int32_t periodLength,
                           std::initializer_list<int> bands)
{
    auto& params = info.guidelineParams.britishIndustrial;
    params.britishPeriodMarker = kIndustrialMarker;
    params.periodLength = periodLength;
    params.rollingLength = 60;
    params.octaveLogging = bands.size() > 0 ? 1 : 0;
    for (const int band : bands) {
        params.bandFlags[band] = 1;
    }
}

// mkdtemp replaces the X characters in place, so the path is kept only after the call. ADD_FAILURE
// is used because ASSERT macros cannot return from a constructor.
TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvant-report-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
    m_path = pattern;
}

// With the error_code overload a failed removal does not throw out of the destructor.
TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// Directory iteration has no fixed order; sorting lets tests compare the list directly.
std::vector<std::string> TemporaryFolder::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

template <class AnyRecord>
bool WriteAndLoad(CLeqData& log, const std::string& path, const LogHeader& header,
                  const LogInfoRecord& info, const std::vector<AnyRecord>& records)
{
    if (!WriteLeqFile(path, header, info, records)) {
        return false;
    }
    bool noData = false;
    return log.Load(path, noData);
}

// The template body is in this .cpp, so each record type a test loads needs an instantiation here
// or the test does not link.
template bool WriteAndLoad(CLeqData&, const std::string&, const LogHeader&, const LogInfoRecord&,
                           const std::vector<LogRecord>&);
template bool WriteAndLoad(CLeqData&, const std::string&, const LogHeader&, const LogInfoRecord&,
                           const std::vector<OctaveLogRecord>&);

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The final CR LF adds no empty line, but one in the middle does: "a", CR LF, CR LF, "b", CR LF
// gives three lines. An unterminated rest fails the test and is still returned.
std::vector<std::string> ExportLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "export does not end with CR LF";
            lines.push_back(bytes.substr(start));
            break;
        }
        const std::string line = bytes.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "bare LF in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

}  // namespace quorvant::test
