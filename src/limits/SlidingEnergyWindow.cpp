#include "limits/SlidingEnergyWindow.h"

#include "core/Energy.h"

namespace quorvant {

void SlidingEnergyWindow::Add(std::uint32_t time, std::optional<double> level, double duration)
{
    DropBefore(time);
    if (level && duration > 0.0) {
        const Entry entry{time, EnergySums::EnergyOf(*level, duration), duration};
        Push(entry);
        m_sums.energy += entry.energy;
        m_sums.seconds += entry.seconds;
    }
    ResumIfDrifted();
}

std::optional<double> SlidingEnergyWindow::SecondsUntilMeanReaches(double limit, double level,
                                                                   std::uint32_t now) const
{
    const long double perSecond = LevelToEnergy(level);
    long double energy = m_sums.energy;
    double seconds = m_sums.seconds;
    // Between two departures the window keeps the same records and gains `level`: the mean
    // moves as a performance's does, and the budget's arithmetic says when it gets there.
    double start = 0.0;
    for (std::size_t i = 0; i < m_count; ++i) {
        const Entry& entry = At(i);
        const double leaves = static_cast<double>(entry.time) + m_seconds - now;
        if (leaves > start) {
            const std::optional<double> within = quorvant::SecondsUntilMeanReaches(
                limit, seconds + start, energy + perSecond * start, level);
            if (within && start + *within < leaves) {
                return start + *within;
            }
            start = leaves;
        }
        energy -= entry.energy;
        seconds -= entry.seconds;
    }
    // Every record there now has left: the window holds the level alone.
    if (level < limit) {
        return std::nullopt;
    }
    return start;
}

void SlidingEnergyWindow::DropBefore(std::uint32_t time)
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

void SlidingEnergyWindow::Push(const Entry& entry)
{
    if (m_count == m_ring.size()) {
        std::vector<Entry> larger(m_ring.empty() ? 64 : 2 * m_ring.size());
        for (std::size_t i = 0; i < m_count; ++i) {
            larger[i] = At(i);
        }
        m_ring = std::move(larger);
        m_oldest = 0;
    }
    m_ring[(m_oldest + m_count) & (m_ring.size() - 1)] = entry;
    ++m_count;
}

// Subtracting what leaves the window leaves rounding behind; after a loud hour a quiet one would
// be read through that residue. Summing the window again once as many records have left as it
// holds keeps the error to one window's worth of additions, at the same cost per record.
void SlidingEnergyWindow::ResumIfDrifted()
{
    if (m_removedSinceSum <= m_count) {
        return;
    }
    m_sums = EnergySums{};
    for (std::size_t i = 0; i < m_count; ++i) {
        m_sums.energy += At(i).energy;
        m_sums.seconds += At(i).seconds;
    }
    m_removedSinceSum = 0;
}

}  // namespace quorvant
