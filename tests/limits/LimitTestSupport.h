#pragma once

#include <cstdint>
#include <ctime>

namespace quorvant::test {

// Local midnight of a day in the zone in force, as seconds since 1970.
inline std::int64_t LocalMidnight(int year, int month, int day)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

}  // namespace quorvant::test
