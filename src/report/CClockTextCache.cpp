/*
 * Forms clock texts by splitting a time into its minute and the seconds within it. Text calls
 * LoadMinute when the minute changes, then overwrites the last two digits in a copy of the cached
 * text.
 */
#include "report/CClockTextCache.h"

#include "leq/LogTimeText.h"

namespace quorvant {

namespace {

constexpr std::size_t kClockTextLength = 8;  // "hh:mm:ss"

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::string_view CClockTextCache::Text(std::uint32_t seconds)
{
    const std::int64_t time = m_logStart + seconds;
    std::int64_t offset = time % 60;
    // The remainder of a negative time is negative: -5 gives -5, corrected to 55, so the minute
    // starts at -60.
    if (offset < 0) {
        offset += 60;
    }
    const std::int64_t minute = time - offset;
    if (!Cached(minute)) {
        LoadMinute(minute);
    }
    // If the cached minute starts at local second 28, offset 31 gives 59, but offset 32 gives 60
    // and needs the full conversion.
    const std::int64_t second = m_minuteSecond + offset;
    // Time zones whose offset is not a whole minute (historical local mean times) shift the
    // seconds; those go through the full conversion.
    if (m_minuteSecond < 0 || second >= 60) {
        m_text = FormatLogTime(time, false, false, 0);
        return m_text;
    }
    m_text = m_minuteText;
    m_text[kClockTextLength - 2] = static_cast<char>('0' + second / 10);
    m_text[kClockTextLength - 1] = static_cast<char>('0' + second % 10);
    return m_text;
}

void CClockTextCache::LoadMinute(std::int64_t minute)
{
    m_hasMinute = true;
    m_minute = minute;
    m_minuteText = FormatLogTime(minute, false, false, 0);
    const std::string& text = m_minuteText;
    m_minuteSecond = -1;
    if (text.size() == kClockTextLength && IsDigit(text[6]) && IsDigit(text[7])) {
        m_minuteSecond = (text[6] - '0') * 10 + (text[7] - '0');
    }
}

}  // namespace quorvant
