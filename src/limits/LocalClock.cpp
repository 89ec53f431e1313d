/*
 * Splits an absolute time into local day and second, reusing the zone offset of the last quarter
 * hour asked for.
 */
#include "limits/LocalClock.h"

#include <ctime>

namespace quorvant {

namespace {

constexpr std::int64_t kSlotSeconds = 900;
constexpr std::int64_t kSecondsPerDay = 86400;

// Plain division truncates towards zero; rounding down puts -1 in slot -1, not in slot 0 with +1.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

LocalMoment LocalClock::At(std::int64_t absoluteTime)
{
    const std::int64_t slot = FloorDiv(absoluteTime, kSlotSeconds);
    // The initial INT64_MIN is no possible slot, so the first call looks up.
    if (slot != m_slot) {
        const std::time_t probe = static_cast<std::time_t>(absoluteTime);
        std::tm local{};
        localtime_r(&probe, &local);
        m_offset = local.tm_gmtoff;
        m_slot = slot;
    }
    const std::int64_t localSeconds = absoluteTime + m_offset;
    const std::int64_t day = FloorDiv(localSeconds, kSecondsPerDay);
    return {day, static_cast<std::int32_t>(localSeconds - day * kSecondsPerDay)};
}

}  // namespace quorvant
