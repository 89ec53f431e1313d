#pragma once

#include <cmath>
#include <optional>

namespace quorvant {

// Sound energy and the time it was measured over; their quotient is the energy mean level.
struct EnergySums {
    double energy = 0.0;   // sum of 10^(L/10) * d
    double seconds = 0.0;  // sum of d

    // 10^(L/10) * d, as e^(L ln10 / 10): the same value, at a fraction of the cost of pow.
    static double EnergyOf(double level, double duration)
    {
        constexpr double kTenthOfLn10 = 0.23025850929940456840;
        return std::exp(level * kTenthOfLn10) * duration;
    }
    void Add(double level, double duration)
    {
        energy += EnergyOf(level, duration);
        seconds += duration;
    }
    // The mean energy, none over no measured time; its level is 10 log10 of it.
    std::optional<double> MeanEnergy() const
    {
        if (seconds <= 0.0 || energy <= 0.0) {
            return std::nullopt;
        }
        return energy / seconds;
    }
    std::optional<double> Mean() const
    {
        const std::optional<double> mean = MeanEnergy();
        return mean ? std::optional<double>(10.0 * std::log10(*mean)) : std::nullopt;
    }
};

}  // namespace quorvant
