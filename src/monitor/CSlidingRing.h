#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvant {

// A fixed-length window of the latest values, newest first. Pushing drops the oldest entry.
// Sized once when reading starts, so no reading allocates. The window knows how many of its
// entries were pushed since it was sized or filled: after a reset or missed readings, the rest
// hold no reading.
template <class T>
class CSlidingRing {
public:
    // At least one entry, every one set to `fill`.
    void Resize(std::size_t length, const T& fill = T{})
    {
        entries_.assign(std::max<std::size_t>(1, length), fill);
        head_ = 0;
        pushed_ = 0;
    }
    void Fill(const T& value)
    {
        std::fill(entries_.begin(), entries_.end(), value);
        pushed_ = 0;
    }

    void Push(const T& value)
    {
        if (entries_.empty()) {
            Resize(1);
        }
        head_ = head_ == 0 ? entries_.size() - 1 : head_ - 1;
        entries_[head_] = value;
        pushed_ = std::min(pushed_ + 1, entries_.size());
    }

    std::size_t Size() const { return entries_.size(); }
    // Entries that hold a pushed value (the newest ones).
    std::size_t Pushed() const { return pushed_; }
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
    // The pushed entries only; all of them while none was pushed yet.
    template <class F>
    void ForEachPushed(F&& visit) const
    {
        const std::size_t count = pushed_ == 0 ? entries_.size() : pushed_;
        for (std::size_t age = 0; age < count; ++age) {
            visit(At(age));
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
    std::size_t pushed_ = 0;
};

// Statistics of a window of levels over its pushed entries: a reading that never arrived must
// not count as a level of 0 dB.
double RingMinimum(const CSlidingRing<double>& ring);
double RingMaximum(const CSlidingRing<double>& ring);
double RingMean(const CSlidingRing<double>& ring);

// Number of readings a window of `seconds` spans at `rateMs`: round half away from zero, at
// least 1.
std::size_t WindowLength(double seconds, std::uint32_t rateMs);

}  // namespace quorvant
