#include "leq/CPercentileSample.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "leq/PercentileBisection.h"

namespace quorvant {
namespace {

// Maps a float (not NaN) to an unsigned key in the same order: every bit of a negative flipped,
// only the sign bit of a positive. -0 takes the key of +0, since the two compare equal.
std::uint32_t OrderKey(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value == 0.0f ? 0.0f : value);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Least-significant-digit radix sort, one byte at a time, over contiguous memory.
void RadixSort(std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& scratch)
{
    scratch.resize(keys.size());
    for (int shift = 0; shift < 32; shift += 8) {
        std::array<std::size_t, 257> offsets{};
        for (std::uint32_t key : keys) {
            ++offsets[((key >> shift) & 0xFFu) + 1];
        }
        for (std::size_t i = 1; i < offsets.size(); ++i) {
            offsets[i] += offsets[i - 1];
        }
        for (std::uint32_t key : keys) {
            scratch[offsets[(key >> shift) & 0xFFu]++] = key;
        }
        keys.swap(scratch);
    }
}

}  // namespace

void CPercentileSample::Clear()
{
    keys_.clear();
    count_ = 0;
    min_ = 999.0f;
    max_ = -999.0f;
    voided_ = false;
}

void CPercentileSample::Reserve(std::size_t count)
{
    keys_.reserve(count);
}

void CPercentileSample::Add(float value)
{
    ++count_;
    if (value == kUnknownFieldValue) {
        voided_ = true;
    }
    if (std::isnan(value)) {
        return;
    }
    keys_.push_back(OrderKey(value));
    if (!IsNonFinitePattern(value)) {
        min_ = std::min(min_, value);
        max_ = std::max(max_, value);
    }
}

void CPercentileSample::Finish()
{
    RadixSort(keys_, scratch_);
}

std::size_t CPercentileSample::CountAbove(float guess) const
{
    const auto firstAbove = std::upper_bound(keys_.begin(), keys_.end(), OrderKey(guess));
    return static_cast<std::size_t>(keys_.end() - firstAbove);
}

double CPercentileSample::Level(double n, bool clampToMax) const
{
    if (voided_) {
        return -1.0;
    }
    return BisectPercentile(
        n, min_, max_, count_, [this](float guess) { return CountAbove(guess); }, clampToMax);
}

}  // namespace quorvant
