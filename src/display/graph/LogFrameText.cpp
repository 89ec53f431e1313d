/*
 * Turns log times and durations into short texts. An absolute time is first broken down into local
 * clock fields, and the style then picks the month names and the order of day and month. Both date
 * layouts share one rule: without the date the clock time is returned, whatever withTime says.
 */
#include "display/graph/LogFrameText.h"

#include <cstdio>
#include <ctime>

#include "report/ReportTexts.h"

namespace quorvant {

namespace {

constexpr const char* kSwedishMonths[12] = {"Januari",   "Februari", "Mars",     "April",
                                            "Maj",       "Juni",     "Juli",     "Augusti",
                                            "September", "Oktober",  "November", "December"};
constexpr const char* kGermanMonths[12] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                           "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
constexpr const char* kEnglishMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The fields are unsigned to match the %u formats. The year is the full one, and month runs from 0
// to 11 as an index into the month tables.
struct LocalClock {
    unsigned day, year, hour, minute, second;
    int month;
};

bool ToLocal(std::int64_t absoluteTime, LocalClock& clock)
{
    const std::time_t time = static_cast<std::time_t>(absoluteTime);
    std::tm local{};
    // The month is checked as well because the callers index twelve-entry tables with it
    // unchecked.
    if (localtime_r(&time, &local) == nullptr || local.tm_mon < 0 || local.tm_mon > 11) {
        return false;
    }
    // tm_year counts from 1900, so 124 becomes 2024.
    clock = {static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_year + 1900),
             static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
             static_cast<unsigned>(local.tm_sec),  local.tm_mon};
    return true;
}

// The day has no leading zero, the clock fields do, and two blanks part date from time: "5 Maj
// 2024  09:07:03".
std::string DayFirstText(const LocalClock& c, const char* month, bool withDate, bool withTime)
{
    char text[96];
    if (!withDate) {
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", c.hour, c.minute, c.second);
    } else if (withTime) {
        std::snprintf(text, sizeof text, "%u %s %u  %02u:%02u:%02u", c.day, month, c.year, c.hour,
                      c.minute, c.second);
    } else {
        std::snprintf(text, sizeof text, "%u %s %u", c.day, month, c.year);
    }
    return text;
}

// Same choices as DayFirstText, but with the month first and no comma: "May 5 2024" when only the
// date is wanted.
std::string EnglishText(const LocalClock& c, bool withDate, bool withTime)
{
    const std::string clock = TwelveHourTime(c.hour, c.minute, c.second);
    const char* month = kEnglishMonths[c.month];
    char text[96];
    if (!withDate) {
        return clock;
    }
    if (withTime) {
        std::snprintf(text, sizeof text, "%s %u %u  %s", month, c.day, c.year, clock.c_str());
    } else {
        std::snprintf(text, sizeof text, "%s %u %u", month, c.day, c.year);
    }
    return text;
}

}  // namespace

std::string FormatLogDateTimeText(std::int64_t absoluteTime, bool withDate, bool withTime,
                                  int style)
{
    LocalClock clock{};
    if (!ToLocal(absoluteTime, clock)) {
        return "<ERROR>";
    }
    if (style == 1 || style == 3) {
        return DayFirstText(clock, kSwedishMonths[clock.month], withDate, withTime);
    }
    if (style == 4) {
        return DayFirstText(clock, kGermanMonths[clock.month], withDate, withTime);
    }
    return EnglishText(clock, withDate, withTime);
}

// There is no hour form and no mixed form: 90 gives "90s", 3600 gives "60m", and 0 counts as whole
// minutes and gives "0m".
std::string FormatShortDuration(std::uint32_t seconds)
{
    char text[32];
    if (seconds % 60 != 0) {
        // The cast matches %lu, as std::uint32_t need not be unsigned long.
        std::snprintf(text, sizeof text, "%lus", static_cast<unsigned long>(seconds));
    } else {
        std::snprintf(text, sizeof text, "%lum", static_cast<unsigned long>(seconds / 60));
    }
    return text;
}

}  // namespace quorvant
