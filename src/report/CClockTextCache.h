#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvant {

// Record times of a table as "hh:mm:ss" local clock texts. Converting every row's time to local
// time would dominate a long export; within one minute only the seconds change, so the local
// conversion runs once per minute and the seconds are written into that text.
class CClockTextCache {
public:
    explicit CClockTextCache(std::int64_t logStartTime) : m_logStart(logStartTime) {}

    // The clock text of `seconds` after the log start, valid until the next call.
    std::string_view Text(std::uint32_t seconds);

private:
    bool Cached(std::int64_t minute) const { return m_hasMinute && minute == m_minute; }
    void LoadMinute(std::int64_t minute);

    std::int64_t m_logStart;
    bool m_hasMinute = false;
    std::int64_t m_minute = 0;  // absolute time of the cached minute's first second
    std::string m_minuteText;   // clock text of that second
    int m_minuteSecond = -1;    // its seconds field, -1 when the text has no plain seconds field
    std::string m_text;
};

}  // namespace quorvant
