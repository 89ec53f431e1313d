/*
 * Computes the lowest, highest and mean level of a window, and the number of readings a time span
 * needs.
 */
#include "monitor/CSlidingRing.h"

#include <cmath>
#include <limits>

namespace quorvant {

double RingMinimum(const CSlidingRing<double>& ring)
{
    double lowest = std::numeric_limits<double>::max();
    ring.ForEachPushed([&](double value) { lowest = std::min(lowest, value); });
    return lowest;
}

double RingMaximum(const CSlidingRing<double>& ring)
{
    double highest = std::numeric_limits<double>::lowest();
    ring.ForEachPushed([&](double value) { highest = std::max(highest, value); });
    return highest;
}

double RingMean(const CSlidingRing<double>& ring)
{
    double sum = 0.0;
    // Not zero at the division: a ring is sized to at least one entry, and with nothing pushed all
    // entries are visited.
    std::size_t count = 0;
    ring.ForEachPushed([&](double value) {
        sum += value;
        ++count;
    });
    return sum / static_cast<double>(count);
}

std::size_t WindowLength(double seconds, std::uint32_t rateMs)
{
    // A rate of 0 counts as 1 ms to avoid dividing by zero. For example, 10 s at 125 ms gives 10 /
    // 0.125 = 80 readings.
    const double rate = std::max<std::uint32_t>(rateMs, 1) * 0.001;
    const double readings = std::round(seconds / rate);
    // Written as a negation so that NaN, which fails every comparison, also ends up as 1.
    if (!(readings >= 1.0)) {
        return 1;
    }
    // A nonsense setting must not size a window beyond a day of the fastest rate.
    return static_cast<std::size_t>(std::min(readings, 86400.0 * 8.0));
}

}  // namespace quorvant
