#include "monitor/CSystemClock.h"

#include <ctime>

namespace quorvant {

std::uint32_t CSystemClock::Milliseconds() const
{
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    // Only differences are used, so the counter may wrap after 49 days.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::int64_t CSystemClock::UtcNow() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace quorvant
