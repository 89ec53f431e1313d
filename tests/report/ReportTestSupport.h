#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "leq/CLeqData.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"

namespace quorvant::test {

// Local time of every report test: one hour east of UTC, no daylight saving, so a report that
// mixes up UTC and local time shows it. Set before any test runs.
inline constexpr const char* kTestTimeZone = "CET-1";

// 2024-05-14 20:00:00 local time (19:00:00 UTC).
inline constexpr std::uint32_t kEvening = 1715713200;

template <std::size_t N>
void SetText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A plain record with its levels; weather not recorded.
LogRecord Record(std::uint32_t time, float level, float sessionLeq);
OctaveLogRecord OctaveRecord(std::uint32_t time, float level, float sessionLeq);

// One-second records at 1 .. count with levels that vary so means and extremes differ.
std::vector<LogRecord> SecondRecords(std::uint32_t count, float baseLevel = 60.0f);

LogHeader Header(std::uint32_t startTime, std::uint32_t flags = 0);
LogInfoRecord Info(std::int32_t guideline);
// Confirmed British Industrial settings in `info`: the period, a one-minute rolling Leq and the
// chosen octave bands (none: plain records).
void SetIndustrialSettings(LogInfoRecord& info, std::int32_t periodLength,
                           std::initializer_list<int> bands);

// A temporary folder removed with everything in it at the end of the test.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    std::vector<std::string> Names() const;

private:
    std::string m_path;
};

// Writes the log as a .leq file and loads it into `log`, the way the program gets a log.
template <class Record>
bool WriteAndLoad(CLeqData& log, const std::string& path, const LogHeader& header,
                  const LogInfoRecord& info, const std::vector<Record>& records);

std::string ReadFile(const std::string& path);

// The lines of an export without their CR LF ends; fails the test on a bare LF.
std::vector<std::string> ExportLines(const std::string& bytes);

}  // namespace quorvant::test
