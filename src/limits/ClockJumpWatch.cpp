/*
 * Predicts the wall clock from the last look plus the steady time gone by, and reports a jump when
 * the two differ by more than the threshold.
 */
#include "limits/ClockJumpWatch.h"

#include <cmath>
#include <string>

namespace quorvant {

std::optional<ClockJumpWatch::Jump> ClockJumpWatch::Check(double wall, double steady)
{
    const std::optional<double> lastWall = m_lastWall;
    const double expected = lastWall ? *lastWall + (steady - m_lastSteady) : wall;
    // Stored before any return, so that each look is measured from the one before it and a jump is
    // reported once.
    m_lastWall = wall;
    m_lastSteady = steady;
    // From wall 1000, ten steady seconds and a wall of 1070 give a step of 60, forward.
    const double step = wall - expected;
    if (!lastWall || m_threshold == 0 || std::fabs(step) <= m_threshold) {
        return std::nullopt;
    }
    const long long seconds = std::llround(std::fabs(step));
    Jump jump;
    jump.expected = std::llround(expected);
    jump.shown = std::llround(wall);
    jump.change = {HealthChange::Kind::Occurred,
                   "The clock jumped " + std::string(step > 0 ? "forward" : "back") + " by " +
                       std::to_string(seconds) +
                       " s: record times and file names follow the new time."};
    return jump;
}

}  // namespace quorvant
