#pragma once

#include <chrono>

#include "monitor/IMonitorClock.h"

namespace quorvant {

// The real clocks: a monotonic millisecond counter and the system's calendar time.
class CSystemClock : public IMonitorClock {
public:
    std::uint32_t Milliseconds() const override;
    std::int64_t UtcNow() const override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace quorvant
