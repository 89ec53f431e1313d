#include "core/Energy.h"

#include <cmath>

namespace quorvant {

long double LevelToEnergy(double level)
{
    return std::pow(10.0L, static_cast<long double>(level) / 10.0L);
}

double EnergyToLevel(long double meanEnergy)
{
    // Written as a negated comparison so that NaN (an empty accumulation, 0/0) lands on the floor
    // too.
    if (!(meanEnergy >= 1e-38L)) {
        return kEnergyLevelFloor;
    }
    if (meanEnergy > 1e38L) {
        return kEnergyLevelCeiling;
    }
    return static_cast<double>(10.0L * std::log10(meanEnergy));
}

long double EnergyLeft(double limit, double horizon, long double spent)
{
    return LevelToEnergy(limit) * static_cast<long double>(horizon) - spent;
}

std::optional<double> SecondsUntilMeanReaches(double limit, double elapsed, long double spent,
                                              double level)
{
    const long double left = EnergyLeft(limit, elapsed, spent);
    if (left <= 0.0L) {
        return 0.0;
    }
    // Each further second adds its own energy and one second's worth of the limit's.
    const long double gain = LevelToEnergy(level) - LevelToEnergy(limit);
    if (!(gain > 0.0L)) {
        return std::nullopt;
    }
    return static_cast<double>(left / gain);
}

double EnergyStep(double runningLevel, double accumulatedTime, double intervalLevel,
                  double intervalLength)
{
    const long double total = static_cast<long double>(accumulatedTime);
    const long double length = static_cast<long double>(intervalLength);
    return EnergyToLevel(
        (LevelToEnergy(runningLevel) * (total - length) + LevelToEnergy(intervalLevel) * length) /
        total);
}

}  // namespace quorvant
