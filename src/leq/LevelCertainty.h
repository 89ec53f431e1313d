#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorvant {

// Deciding which float a level rounds to without forming the level in extended precision.
//
// Records and series keep levels as floats. A mean energy known to within a relative bound
// gives a level known to within a few millionths of a decibel at worst, and almost always the
// whole of that interval rounds to one float; that float is then the answer the exact
// computation would give. Only when the interval straddles a rounding boundary must the caller
// form the level the slow way.

inline constexpr double kDoubleUnit = 0x1p-53;      // unit roundoff of a double
inline constexpr double kLongDoubleUnit = 0x1p-64;  // unit roundoff of the x87 extended format
inline constexpr double kDecibelsPerNeper = 4.3429448190325182765;  // 10 / ln 10

// The float that EnergyToLevel(exact mean) + offset rounds to, when every mean within the relative
// `uncertainty` of `mean` gives that same float; nothing otherwise.
inline std::optional<float> CertainLevelFloat(double mean, double uncertainty, double offset)
{
    // Wider than this is not worth checking; far from EnergyToLevel's clamps at 1e-38 and 1e38.
    if (!(uncertainty < 1e-9) || !(mean > 1e-30 && mean < 1e30)) {
        return std::nullopt;
    }
    const double level = kDecibelsPerNeper * std::log(mean);
    // 10·log10(1 ± u) stays within 4.35·u of 0. Our logarithm and the extended one rounded to a
    // double each lie within a few units in the last place of the exact level; 2^-48 of the
    // level (32 units) covers both and the roundings of the bounds themselves.
    const double spread = 4.35 * 1.01 * uncertainty;
    const double slack = std::max(std::fabs(level), 1e-300) * 0x1p-48;
    const float lowest = static_cast<float>((level - spread - slack) + offset);
    const float highest = static_cast<float>((level + spread + slack) + offset);
    if (lowest != highest || !std::isfinite(lowest)) {
        return std::nullopt;
    }
    return lowest;
}

}  // namespace quorvant
