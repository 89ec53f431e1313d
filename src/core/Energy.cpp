#include "core/Energy.h"

#include <cmath>

namespace quorvant {

double EnergyStep(double runningLevel, double accumulatedTime, double intervalLevel,
                  double intervalLength)
{
    const long double previousEnergy =
        std::pow(10.0L, static_cast<long double>(runningLevel) / 10.0L);
    const long double intervalEnergy =
        std::pow(10.0L, static_cast<long double>(intervalLevel) / 10.0L);
    const long double total = static_cast<long double>(accumulatedTime);
    const long double length = static_cast<long double>(intervalLength);
    const long double mean = (previousEnergy * (total - length) + intervalEnergy * length) / total;

    // Written as a negated comparison so that NaN (an empty accumulation, 0/0) lands on the floor
    // too.
    if (!(mean >= 1e-38L)) {
        return kEnergyLevelFloor;
    }
    if (mean > 1e38L) {
        return kEnergyLevelCeiling;
    }
    return static_cast<double>(10.0L * std::log10(mean));
}

}  // namespace quorvant
