#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvant {

// A fixed-length window of the latest values, newest first. Pushing drops the oldest entry.
// Sized once when reading starts, so no reading allocates.
template <class T>
class CSlidingRing {
public:
    // At least one entry, every one set to `fill`.
    void Resize(std::size_t length, const T& fill = T{})
    {
        entries_.assign(std::max<std::size_t>(1, length), fill);
        head_ = 0;
    }
    void Fill(const T& value) { std::fill(entries_.begin(), entries_.end(), value); }

    void Push(const T& value)
    {
        if (entries_.empty()) {
            Resize(1);
        }
        head_ = head_ == 0 ? entries_.size() - 1 : head_ - 1;
        entries_[head_] = value;
    }

    std::size_t Size() const { return entries_.size(); }
    // 0 is the newest.
    const T& At(std::size_t age) const { return entries_[(head_ + age) % entries_.size()]; }
    const T& Newest() const { return entries_[head_]; }

    template <class F>
    void ForEach(F&& visit) const
    {
        for (const T& entry : entries_) {
            visit(entry);
        }
    }
    template <class F>
    void Update(F&& change)
    {
        for (T& entry : entries_) {
            change(entry);
        }
    }

private:
    std::vector<T> entries_ = std::vector<T>(1);
    std::size_t head_ = 0;
};

// Statistics of a window of levels (every entry counts, including those not yet written).
double RingMinimum(const CSlidingRing<double>& ring);
double RingMaximum(const CSlidingRing<double>& ring);
double RingMean(const CSlidingRing<double>& ring);

// Number of readings a window of `seconds` spans at `rateMs`: round half away from zero, at
// least 1.
std::size_t WindowLength(double seconds, std::uint32_t rateMs);

}  // namespace quorvant
