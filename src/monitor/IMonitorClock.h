#pragma once

#include <cstdint>

namespace quorvant {

// The engine's sense of time: a millisecond counter of which only differences count (it may
// wrap), and the calendar time for the scheduler and file names.
class IMonitorClock {
public:
    virtual ~IMonitorClock() = default;
    virtual std::uint32_t Milliseconds() const = 0;
    // Seconds since 1970, UTC.
    virtual std::int64_t UtcNow() const = 0;
};

}  // namespace quorvant
