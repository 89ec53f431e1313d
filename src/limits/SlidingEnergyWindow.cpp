#include "limits/SlidingEnergyWindow.h"

#include <algorithm>

#include "core/Energy.h"

namespace quorvant {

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

void SlidingEnergyWindow::Grow()
{
    std::vector<Entry> larger(m_ring.empty() ? 64 : 2 * m_ring.size());
    for (std::size_t i = 0; i < m_count; ++i) {
        larger[i] = At(i);
    }
    m_ring = std::move(larger);
    m_oldest = 0;
}

// Subtracting what leaves the window leaves rounding behind; after a loud hour a quiet one would
// be read through that residue. Summing the window again once as many records have left as it
// holds keeps the error to one window's worth of additions, at the same cost per record.
void SlidingEnergyWindow::Resum()
{
    // Oldest first, as the ring holds them: up to its end, then from its start.
    m_sums = EnergySums{};
    const std::size_t firstPart = std::min(m_count, m_ring.size() - m_oldest);
    const auto add = [this](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            m_sums.energy += m_ring[i].energy;
            m_sums.seconds += m_ring[i].seconds;
        }
    };
    if (m_count > 0) {
        add(m_oldest, m_oldest + firstPart);
        add(0, m_count - firstPart);
    }
    m_removedSinceSum = 0;
}

}  // namespace quorvant
