#include "alerts/QuietHours.h"

#include <cstdio>
#include <ctime>

namespace quorvant {

namespace {

constexpr std::int64_t kMinute = 60;
// A span ends within a day; a day and a change of summer time bound the search.
constexpr std::int64_t kLongestSearch = 26 * 3600;

bool ParseClock(std::string_view text, std::int32_t& seconds)
{
    if (text.size() != 5 || text[2] != ':') {
        return false;
    }
    for (const std::size_t i : {0u, 1u, 3u, 4u}) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    if (hours > 23 || minutes > 59) {
        return false;
    }
    seconds = (hours * 60 + minutes) * 60;
    return true;
}

std::int32_t LocalSecondOfDay(std::int64_t absoluteTime)
{
    const std::time_t time = static_cast<std::time_t>(absoluteTime);
    std::tm local{};
    localtime_r(&time, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

std::string ClockText(std::int32_t seconds)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 3600, seconds / 60 % 60);
    return text;
}

}  // namespace

bool QuietHours::Parse(std::string_view text, QuietHours& hours, std::string& error)
{
    const std::size_t dash = text.find('-');
    QuietHours parsed;
    if (dash == std::string_view::npos || !ParseClock(text.substr(0, dash), parsed.m_from) ||
        !ParseClock(text.substr(dash + 1), parsed.m_to)) {
        error = "quiet hours are HH:MM-HH:MM in local time, not '" + std::string(text) + "'";
        return false;
    }
    if (parsed.m_from == parsed.m_to) {
        error = "quiet hours '" + std::string(text) + "' begin and end at the same time";
        return false;
    }
    hours = parsed;
    return true;
}

bool QuietHours::Inside(std::int64_t absoluteTime) const
{
    const std::int32_t second = LocalSecondOfDay(absoluteTime);
    return m_from < m_to ? second >= m_from && second < m_to : second >= m_from || second < m_to;
}

// Span edges are whole minutes of local time, and every zone's offset is too: the first
// outside minute is the end. Walking the minutes asks the zone rules at each one, so that a
// night with a change of summer time ends when the clock on the wall says.
std::int64_t QuietHours::EndAfter(std::int64_t absoluteTime) const
{
    if (!Inside(absoluteTime)) {
        return absoluteTime;
    }
    std::int64_t minute = absoluteTime - (absoluteTime % kMinute + kMinute) % kMinute;
    for (std::int64_t step = 0; step <= kLongestSearch / kMinute; ++step) {
        minute += kMinute;
        if (!Inside(minute)) {
            return minute;
        }
    }
    return minute;
}

std::string QuietHours::Text() const
{
    return ClockText(m_from) + "-" + ClockText(m_to);
}

}  // namespace quorvant
