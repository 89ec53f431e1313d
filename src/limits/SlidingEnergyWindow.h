#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "limits/EnergySums.h"

namespace quorvant {

// The energy mean over the records whose time lies in (t - T, t]. Each record goes in once and
// out once, so a record costs the same whatever the window's length.
class SlidingEnergyWindow {
public:
    explicit SlidingEnergyWindow(std::uint32_t seconds) : m_seconds(seconds) {}

    // Adds a record ending at `time` and drops those that left the window.
    void Add(std::uint32_t time, std::optional<double> level, double duration);
    std::optional<double> Mean() const { return m_sums.Mean(); }
    std::optional<double> MeanEnergy() const { return m_sums.MeanEnergy(); }
    // Seconds after `now` (the last record's time) at which the mean reaches `limit` if every
    // second to come is at `level`, while the records there are now leave the window one by one;
    // none when it never does.
    std::optional<double> SecondsUntilMeanReaches(double limit, double level,
                                                  std::uint32_t now) const;

private:
    struct Entry {
        std::uint32_t time;
        double energy;
        double seconds;
    };

    void DropBefore(std::uint32_t time);
    void ResumIfDrifted();
    void Push(const Entry& entry);
    // The i-th entry from the oldest.
    const Entry& At(std::size_t i) const { return m_ring[(m_oldest + i) & (m_ring.size() - 1)]; }

    std::uint32_t m_seconds;
    // The entries in the window, oldest first, in a ring whose size is a power of two: a record
    // goes in and out without the allocations of a double-ended queue.
    std::vector<Entry> m_ring;
    std::size_t m_oldest = 0;
    std::size_t m_count = 0;
    EnergySums m_sums;
    std::size_t m_removedSinceSum = 0;
};

}  // namespace quorvant
