#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvant {

// A span of local clock time in which a recipient is not to be disturbed, e.g. 23:00-07:00: it
// begins at `from` and ends at `to` every day, across midnight when `to` comes first. Local time
// is the zone in force, so that a change to or from summer time moves the span with the clock.
class QuietHours {
public:
    // "HH:MM-HH:MM"; false with the reason for anything else, or a span of no length.
    static bool Parse(std::string_view text, QuietHours& hours, std::string& error);

    bool Inside(std::int64_t absoluteTime) const;
    // The first moment at or after `absoluteTime` that is outside the span (the time itself
    // when it is outside already).
    std::int64_t EndAfter(std::int64_t absoluteTime) const;
    std::string Text() const;

private:
    std::int32_t m_from = 0;  // seconds of the local day
    std::int32_t m_to = 0;
};

}  // namespace quorvant
