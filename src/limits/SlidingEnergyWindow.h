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

    // Adds a record ending at `time` and drops those that left the window. Here rather than out
    // of line: a loaded week asks for it once a record.
    void Add(std::uint32_t time, std::optional<double> level, double duration)
    {
        DropBefore(time);
        if (level && duration > 0.0) {
            const Entry entry{time, EnergySums::EnergyOf(*level, duration), duration};
            Push(entry);
            m_sums.energy += entry.energy;
            m_sums.seconds += entry.seconds;
        }
        if (m_removedSinceSum > m_count) {
            Resum();
        }
    }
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

    void DropBefore(std::uint32_t time)
    {
        // Kept: time - T < entry time, in 64 bits so that an early record time cannot wrap.
        const std::int64_t oldestKept = static_cast<std::int64_t>(time) - m_seconds;
        while (m_count > 0 && static_cast<std::int64_t>(At(0).time) <= oldestKept) {
            m_sums.energy -= At(0).energy;
            m_sums.seconds -= At(0).seconds;
            m_oldest = (m_oldest + 1) & (m_ring.size() - 1);
            --m_count;
            ++m_removedSinceSum;
        }
    }
    void Push(const Entry& entry)
    {
        if (m_count == m_ring.size()) {
            Grow();
        }
        m_ring[(m_oldest + m_count) & (m_ring.size() - 1)] = entry;
        ++m_count;
    }
    void Grow();
    void Resum();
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
