/*
 * Turns whole seconds into the texts shown for a log. A clock text goes through the C library's
 * local-time conversion and so depends on the process's time zone, while a duration is split by
 * plain arithmetic. The functions share no state.
 */
#include "leq/LogTimeText.h"

#include <cstdio>
#include <ctime>

namespace quorvant {

namespace {

constexpr const char* kEnglishMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kSwedishMonths[12] = {"Jan", "Feb", "Mar", "Apr", "Maj", "Jun",
                                            "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"};
constexpr const char* kGermanMonths[12] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                           "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// The month counts from 0, as tm_mon does, and indexes the tables directly, so callers must first
// rule out values outside 0 to 11. Other styles get English names.
const char* MonthName(int month, int dateStyle)
{
    if (dateStyle == kDateStyleSwedish) {
        return kSwedishMonths[month];
    }
    if (dateStyle == kDateStyleGerman) {
        return kGermanMonths[month];
    }
    return kEnglishMonths[month];
}

}  // namespace

std::string FormatLogTime(std::int64_t absoluteTime, bool withDate, bool roundDown5, int dateStyle)
{
    // Snapping before the conversion keeps date and clock fields on the same instant: 1003 becomes
    // 1000.
    if (roundDown5) {
        absoluteTime -= absoluteTime % 5;
    }
    const std::time_t time = static_cast<std::time_t>(absoluteTime);
    std::tm local{};
    // localtime_r fills our own struct, not a shared static one, and returns null when the year
    // does not fit.
    if (localtime_r(&time, &local) == nullptr || local.tm_mon < 0 || local.tm_mon > 11) {
        return "<ERROR>";
    }
    const unsigned hour = local.tm_hour;
    const unsigned minute = local.tm_min;
    const unsigned second = local.tm_sec;
    const unsigned day = local.tm_mday;
    const unsigned year = static_cast<unsigned>(local.tm_year + 1900);
    const char* month = MonthName(local.tm_mon, dateStyle);
    char text[96];
    if (!withDate) {
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", hour, minute, second);
    } else if (dateStyle == kDateStyleSwedish || dateStyle == kDateStyleGerman) {
        std::snprintf(text, sizeof text, "%u %s %u  %02u:%02u:%02u", day, month, year, hour, minute,
                      second);
    } else {
        std::snprintf(text, sizeof text, "%s %u %u  %02u:%02u:%02u", month, day, year, hour, minute,
                      second);
    }
    return text;
}

std::string FormatLogDuration(std::uint32_t seconds)
{
    const unsigned long s = seconds;
    const unsigned long days = s / 86400;
    // For 90061 seconds, one day leaves 3661, which gives 1 hour, 1 minute and 1 second.
    const unsigned long hours = (s % 86400) / 3600;
    const unsigned long minutes = (s % 86400 % 3600) / 60;
    const unsigned long rest = s % 60;
    char text[64];
    // The largest non-zero unit picks the format; smaller units stay even at zero, so 60 gives
    // "01m00s".
    if (days > 0) {
        std::snprintf(text, sizeof text, "%lud%02luh%02lum%02lus", days, hours, minutes, rest);
    } else if (hours > 0) {
        std::snprintf(text, sizeof text, "%02luh%02lum%02lus", hours, minutes, rest);
    } else if (minutes > 0) {
        std::snprintf(text, sizeof text, "%02lum%02lus", minutes, rest);
    } else {
        std::snprintf(text, sizeof text, "%02lus", rest);
    }
    return text;
}

}  // namespace quorvant
