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
