/*
 * Turns log header and information fields, numbers and times into the wording reports print.
 * Stored text is cut at its terminator and converted to UTF-8 before names are taken from it.
 * Values that cannot be worded give a placeholder, a limit or false instead of stopping the
 * report, so callers of the bool functions must test the result before using the output.
 */
#include "report/ReportTexts.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/TextCodec.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogTimeText.h"

namespace quorvant {

namespace {

constexpr const char* kWeightingLetters[] = {"A", "B", "C", "D", "U", "AU", "Z", "M"};

}  // namespace

std::string FormatText(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list copy;
    va_copy(copy, arguments);
    // The first pass only measures and uses up its argument list, so it runs on a copy and leaves
    // `arguments` for the second. A format error gives a negative length and an empty text.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // The extra byte holds the terminator `vsnprintf` writes; the last resize drops it again.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, arguments);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(arguments);
    return text;
}

std::string StoredText(const char* field, std::size_t size)
{
    // A field filled to its last byte has no terminator, so the search is bounded by `size` and
    // the whole field is then taken.
    const void* terminator = std::memchr(field, '\0', size);
    const std::size_t length =
        terminator != nullptr ? static_cast<const char*>(terminator) - field : size;
    return Cp1252ToUtf8(std::string_view(field, length));
}

const char* WeightingLetters(std::int32_t weightingCode)
{
    if (weightingCode < 0 ||
        weightingCode >= static_cast<std::int32_t>(std::size(kWeightingLetters))) {
        // Codes outside the table, negative ones included, must not index it.
        return "?";
    }
    return kWeightingLetters[weightingCode];
}

bool IsSlow(const LogHeader& header)
{
    return (header.flags & kLogFlagSlow) != 0;
}

char TimeWeightingLetter(const LogHeader& header)
{
    return IsSlow(header) ? 'S' : 'F';
}

const char* TimeWeightingName(const LogHeader& header)
{
    return IsSlow(header) ? "Slow" : "Fast";
}

std::string FileNameOf(std::string_view path)
{
    // Both separators count on every platform: "a\b/c.mic" gives "c.mic", and a path ending in a
    // separator gives an empty name.
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string MicTypeName(const LogInfoRecord& info)
{
    return MicTypeNameOf(StoredText(info.micName));
}

std::string MicTypeNameOf(std::string_view description)
{
    std::string name = FileNameOf(description);
    // The folders are already gone, so a dot in them cannot cut the name. Only the last extension
    // goes: "x/mk.2.mic" gives "mk.2".
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

bool IsSoundCardLog(const LogInfoRecord& info)
{
    return info.soundCardBits != 0;
}

bool SensitivityDifference(const LogHeader& header, double& difference)
{
    // Written as a negated test so that NaN is refused along with zero and negative values;
    // `difference` then keeps its old value.
    if (!(header.sensitivityStart > 0.0) || !(header.sensitivityStop > 0.0)) {
        return false;
    }
    // Positive when the sensitivity fell: 20 at the start and 10 at the stop give about 6.02.
    difference = 20.0 * ReportLog10(header.sensitivityStart / header.sensitivityStop);
    return true;
}

double ReportLog10(double value)
{
    // Zero, negative values and NaN all end here, which keeps the result within -38 to 38.
    if (!(value >= 1e-38)) {
        return -38.0;
    }
    if (value > 1e38) {
        return 38.0;
    }
    return std::log10(value);
}

bool LocalDate(std::int64_t absoluteTime, CalendarDate& date)
{
    const std::time_t time = static_cast<std::time_t>(absoluteTime);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr || local.tm_mon < 0 || local.tm_mon > 11) {
        return false;
    }
    date.day = static_cast<unsigned>(local.tm_mday);
    // The month stays 0 to 11, as `tm` counts it, while the year becomes the full one.
    date.month = static_cast<unsigned>(local.tm_mon);
    date.year = static_cast<unsigned>(local.tm_year + 1900);
    return true;
}

std::string TwelveHourTime(unsigned hour, unsigned minute, unsigned second)
{
    // Hour 0 prints as 00 with am, 12 as 12 with pm and 13 as 01 with pm.
    return FormatText("%02u:%02u:%02u%s", hour < 13 ? hour : hour - 12, minute, second,
                      hour >= 12 ? "pm" : "am");
}

std::string EnglishClockTime(std::int64_t absoluteTime)
{
    const std::time_t time = static_cast<std::time_t>(absoluteTime);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) {
        return "<ERROR>";
    }
    return TwelveHourTime(static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                          static_cast<unsigned>(local.tm_sec));
}

const char* StatementGuidelineName(std::int32_t guideline)
{
    if (guideline == kGuidelineBritish) {
        return "British";
    }
    if (guideline == kGuidelineBritishIndustrial) {
        return "British Industrial";
    }
    return "<Unspecified>";
}

std::string EnglishDate(std::int64_t absoluteTime)
{
    // The dated clock text starts with exactly this date; the clock follows two blanks later.
    std::string text = FormatLogTime(absoluteTime, true, false, kDateStyleEnglish);
    const std::size_t clock = text.find("  ");
    // A text without two blanks in a row is returned whole.
    if (clock != std::string::npos) {
        text.erase(clock);
    }
    return text;
}

}  // namespace quorvant
