#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvant {

struct LogHeader;
struct LogInfoRecord;

// printf into a string; the reports' value formats are printf formats.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A stored zero-terminated Windows-1252 field as UTF-8; a field without terminator ends at its
// size.
std::string StoredText(const char* field, std::size_t size);
template <std::size_t N>
std::string StoredText(const char (&field)[N])
{
    return StoredText(field, N);
}

// "A", "B", "C", "D", "U", "AU", "Z", "M" for the header's weighting code; "?" for a code no
// meter uses.
const char* WeightingLetters(std::int32_t weightingCode);
bool IsSlow(const LogHeader& header);
char TimeWeightingLetter(const LogHeader& header);       // 'S' or 'F'
const char* TimeWeightingName(const LogHeader& header);  // "Slow" or "Fast"

// The path without its folder.
std::string FileNameOf(std::string_view path);
// The stored microphone name without folder and extension; empty when none is stored.
std::string MicTypeName(const LogInfoRecord& info);
// The same cut of any microphone or channel description: after the last path separator, before
// the last dot.
std::string MicTypeNameOf(std::string_view description);

// Logs from the sound-card analyser carry a sample width.
bool IsSoundCardLog(const LogInfoRecord& info);

// 20 log10(start / stop) of the header's microphone sensitivities; false unless both are above 0.
bool SensitivityDifference(const LogHeader& header, double& difference);

// The reports' base-10 logarithm: -38 for arguments below 1e-38 or not positive, 38 above 1e38.
double ReportLog10(double value);

// Local calendar date of an absolute time; false when it has none.
struct CalendarDate {
    unsigned day = 0;
    unsigned month = 0;  // 0..11
    unsigned year = 0;
};
bool LocalDate(std::int64_t absoluteTime, CalendarDate& date);

// Any date style other than the Swedish and German ones gives English month names.
inline constexpr int kDateStyleEnglish = 0;

// "%s %u %u": English short month, day, year; "<ERROR>" without a local date.
std::string EnglishDate(std::int64_t absoluteTime);

// The English 12-hour clock "hh:mm:ssam": hours 13..23 less 12 with "pm", 12 with "pm", 0..11
// as they are with "am" (so a minute past midnight reads 00:01:00am).
std::string TwelveHourTime(unsigned hour, unsigned minute, unsigned second);
// That clock of an absolute time in local time; "<ERROR>" when it has no local form.
std::string EnglishClockTime(std::int64_t absoluteTime);

// How an English report's statement names the guideline of a log.
const char* StatementGuidelineName(std::int32_t guideline);

}  // namespace quorvant
