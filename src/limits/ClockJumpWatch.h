#pragma once

#include <cstdint>
#include <optional>

#include "limits/HealthChange.h"

namespace quorvant {

// Compares the wall clock with a clock that only runs forward: between two looks both advance
// alike unless someone (or something) set the wall clock. A step of more than the threshold,
// forward or back, is one alarm naming the time the clock should have shown and the time it
// shows. Slow corrections (a time service slewing the clock) add up across looks but never
// reach the threshold between two of them.
class ClockJumpWatch {
public:
    // 0 seconds: never.
    explicit ClockJumpWatch(std::uint32_t thresholdSeconds) : m_threshold(thresholdSeconds) {}

    struct Jump {
        HealthChange change;
        std::int64_t expected = 0;  // seconds since 1970 the wall clock should have shown
        std::int64_t shown = 0;     // and what it shows
    };

    // `wall` in seconds since 1970, `steady` in seconds of the forward-only clock.
    std::optional<Jump> Check(double wall, double steady);

private:
    const std::uint32_t m_threshold;
    std::optional<double> m_lastWall;
    double m_lastSteady = 0.0;
};

}  // namespace quorvant
