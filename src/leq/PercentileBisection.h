#pragma once

#include <cmath>
#include <cstddef>

namespace quorvant {

// The search that defines a percentile level LN: bisect between the smallest and the largest
// value until the share of values above the guess, rounded to two decimals, equals N (or the step
// falls below 0.01 dB). `countAbove(float guess)` answers how many of the `total` values are
// greater than the guess; how it counts is up to the caller, the steps taken are the same.
//
// The bounds, step and guess are 32-bit floats on purpose: results must match, bit for bit, those
// of logs evaluated before.
template <class CountAbove>
double BisectPercentile(double n, float min, float max, std::size_t total, CountAbove countAbove,
                        bool clampToMax)
{
    if (max <= min || total == 0) {
        return -1.0;
    }
    const double target = std::floor(n * 100.0 + 0.5) / 100.0;
    float step = (max - min) / 2;
    float guess = min + step;
    while (step >= 0.01f) {
        const double above = static_cast<double>(countAbove(guess));
        const double percent =
            std::floor(above * 100.0 / static_cast<double>(total) * 100.0 + 0.5) / 100.0;
        step = step / 2;
        if (target < percent) {
            guess += step;
        } else if (target > percent) {
            guess -= step;
        } else {
            return guess;
        }
    }
    return clampToMax && max < guess ? max : guess;
}

// True for the values a percentile search leaves out of its bounds: infinities and NaNs.
inline bool IsNonFinitePattern(float value)
{
    return !std::isfinite(value);
}

// The marker a record field reads as when the field number is unknown; it voids the search.
inline constexpr float kUnknownFieldValue = -999.0f;

}  // namespace quorvant
