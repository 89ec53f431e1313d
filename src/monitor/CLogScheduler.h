#pragma once

#include <cstdint>

namespace quorvant {

// When the scheduled-start check runs, and whether a given moment is the scheduled start.
// The check runs about every 500 ms below a 500 ms reading rate and on every second tick at
// slower rates, so a start is only taken when a check falls on the start second itself.
class CLogScheduler {
public:
    bool CheckDue() const { return divider_ == 0; }
    void AdvanceDivider(std::uint32_t rateMs);
    void ResetDivider() { divider_ = 0; }

    // `storedStart`: seconds after midnight UTC of the chosen local time on 1 January 1970, so
    // it carries the zone offset but no daylight-saving hour. `daylightSaving`: in effect now.
    static bool IsStartSecond(std::int64_t utcNow, std::uint32_t storedStart, std::uint32_t rateMs,
                              bool daylightSaving);
    // Whether daylight saving is in effect at `utcNow` in the local zone.
    static bool DaylightSavingAt(std::int64_t utcNow);

private:
    std::uint32_t divider_ = 0;
};

}  // namespace quorvant
