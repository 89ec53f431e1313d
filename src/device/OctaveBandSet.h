#pragma once

#include <array>
#include <cstddef>

namespace quorvant {

inline constexpr std::size_t kOctaveBandCount = 10;  // 31.5 Hz .. 16 kHz

// One poll of the full-octave bands: five groups of ten bands, in dB, in this order.
enum OctaveGroup : std::size_t {
    kGroupFast = 0,
    kGroupFastMax = 1,
    kGroupSlow = 2,
    kGroupSlowMax = 3,
    kGroupLeq = 4,
};
inline constexpr std::size_t kOctaveGroupCount = 5;

struct OctaveBandSet {
    std::array<double, kOctaveGroupCount * kOctaveBandCount> values{};

    double& At(OctaveGroup group, std::size_t band)
    {
        return values[group * kOctaveBandCount + band];
    }
    double At(OctaveGroup group, std::size_t band) const
    {
        return values[group * kOctaveBandCount + band];
    }
};

// Which groups an octave poll reads: `fast` the fast levels and maxima, `slow` the slow levels
// and maxima, `leq` the band Leqs.
struct OctaveGroups {
    bool fast = true;
    bool slow = false;
    bool leq = true;
};

}  // namespace quorvant
