#include "SimDeviceDate.h"

#include <cstdio>
#include <cstdlib>

namespace quorvant {

namespace {

// Seconds east of UTC of the zone's standard time at `when`.
long StandardOffset(std::time_t when)
{
    std::tm wall{};
    localtime_r(&when, &wall);
    // The wall-clock fields read as standard time land one daylight-saving shift later.
    std::tm asStandard = wall;
    asStandard.tm_isdst = 0;
    const long daylightShift = static_cast<long>(std::mktime(&asStandard) - when);
    return wall.tm_gmtoff - daylightShift;
}

}  // namespace

std::string DeviceDateText(std::time_t when)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long offset = StandardOffset(when);
    const std::time_t standard = when + offset;
    std::tm fields{};
    gmtime_r(&standard, &fields);
    const long minutes = std::labs(offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[fields.tm_wday], fields.tm_mday, kMonths[fields.tm_mon],
                  fields.tm_year + 1900, fields.tm_hour, fields.tm_min, fields.tm_sec,
                  offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

}  // namespace quorvant
