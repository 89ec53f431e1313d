/*
 * Spaces out the scheduled-start checks over the reading ticks and compares the current UTC second
 * of the day with the stored start.
 */
#include "monitor/CLogScheduler.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace quorvant {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::uint32_t kCheckPeriodMs = 500;

}  // namespace

void CLogScheduler::AdvanceDivider(std::uint32_t rateMs)
{
    if (rateMs < kCheckPeriodMs) {
        // The quotient is rounded to whole ticks: 200 ms gives 3, 300 ms gives 2.
        const auto ticks = std::max<std::uint32_t>(
            1,
            static_cast<std::uint32_t>(std::floor(
                kCheckPeriodMs / static_cast<double>(std::max<std::uint32_t>(rateMs, 1)) + 0.5)));
        divider_ = (divider_ + 1) % ticks;
    } else {
        divider_ = (divider_ - 1) & 1u;
    }
}

bool CLogScheduler::IsStartSecond(std::int64_t utcNow, std::uint32_t storedStart,
                                  std::uint32_t rateMs, bool daylightSaving)
{
    std::int64_t now = ((utcNow % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    if (rateMs > kCheckPeriodMs) {
        // Dropping to the even second lets a check at 43201 still meet a start at 43200.
        now &= ~std::int64_t{1};
    }
    std::int64_t target = static_cast<std::int64_t>(storedStart) - (daylightSaving ? 3600 : 0);
    // A start of 1800 less the 3600 of daylight saving wraps to 84600, the evening before.
    target = ((target % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    return now == target;
}

bool CLogScheduler::DaylightSavingAt(std::int64_t utcNow)
{
    const auto when = static_cast<std::time_t>(utcNow);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) {
        return false;
    }
    return local.tm_isdst > 0;
}

}  // namespace quorvant
