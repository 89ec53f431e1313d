#pragma once

#include <cmath>
#include <optional>

namespace quorvant {

// Sound energy and the time it was measured over; their quotient is the energy mean level.
struct EnergySums {
    double energy = 0.0;   // sum of 10^(L/10) * d
    double seconds = 0.0;  // sum of d

    static double EnergyOf(double level, double duration)
    {
        return std::pow(10.0, level / 10.0) * duration;
    }
    void Add(double level, double duration)
    {
        energy += EnergyOf(level, duration);
        seconds += duration;
    }
    // The energy mean level; none over no measured time.
    std::optional<double> Mean() const
    {
        if (seconds <= 0.0 || energy <= 0.0) {
            return std::nullopt;
        }
        return 10.0 * std::log10(energy / seconds);
    }
};

}  // namespace quorvant
