#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvant {

// The values of one record range, sorted once, so that each step of a percentile search costs a
// binary search instead of a pass over the records. Several percentiles of the same range (the log
// graph shows up to eight) share one sample, and a sample that is cleared and refilled keeps its
// memory: fresh pages for a week of values cost more than sorting them.
class CPercentileSample {
public:
    // Empties the sample, keeping its buffers.
    void Clear();

    // Collects one value of the range in record order; reserve first when the count is known.
    void Reserve(std::size_t count);
    void Add(float value);

    // Sorts what was added; call once after the last Add.
    void Finish();

    // LN of the sample: the level exceeded by N percent of the values, or -1.0 when it has no
    // answer. `clampToMax` limits the result to the largest value (plain records do, octave
    // records do not).
    double Level(double n, bool clampToMax) const;

    std::size_t Size() const { return count_; }

private:
    std::size_t CountAbove(float guess) const;

    // Every value but NaNs (which are never "above"), as order-preserving unsigned keys.
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint32_t> scratch_;
    std::size_t count_ = 0;  // every value of the range, NaNs included
    float min_ = 999.0f;
    float max_ = -999.0f;
    bool voided_ = false;
};

}  // namespace quorvant
