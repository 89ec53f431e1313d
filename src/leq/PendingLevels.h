#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "leq/LevelBatch.h"

namespace quorvant {

// Levels whose fast energy and time sums are known, waiting to be certified a batch at a time. Each
// carries a key that says where its float goes and how to form it the exact way when the batch
// cannot certify it; those are formed in the order they came, so that an exact computation that
// trails behind the records (a period's running sums) still only ever moves forward.
template <class Key>
class PendingLevels {
public:
    static constexpr std::size_t kBatch = 256;

    explicit PendingLevels(double offset) : m_offset(offset) {}

    // The level of energy / time, whose relative uncertainty against the exact mean is given.
    // False when the batch is full and must be resolved before the next one.
    bool Add(const Key& key, double energy, double time, double uncertainty)
    {
        m_keys[m_count] = key;
        m_energies[m_count] = energy;
        m_times[m_count] = time;
        m_uncertainties[m_count] = uncertainty;
        return ++m_count < kBatch;
    }
    // A level that must be formed the exact way, in its turn.
    bool AddExact(const Key& key)
    {
        return Add(key, 0.0, 1.0, std::numeric_limits<double>::infinity());
    }
    // Hands every level to `place(key, level)`: certified ones as they are, the others as
    // `exact(key)` forms them. Returns how many had to be formed the exact way.
    template <class Place, class Exact>
    std::size_t Resolve(Place place, Exact exact)
    {
        BatchCertainLevelFloats(m_energies.data(), m_times.data(), m_uncertainties.data(), m_offset,
                                m_levels.data(), m_certain.data(), m_count);
        std::size_t exactCount = 0;
        for (std::size_t k = 0; k < m_count; ++k) {
            if (m_certain[k] != 0) {
                place(m_keys[k], m_levels[k]);
            } else {
                place(m_keys[k], exact(m_keys[k]));
                ++exactCount;
            }
        }
        m_count = 0;
        return exactCount;
    }

private:
    double m_offset;
    std::size_t m_count = 0;
    std::array<Key, kBatch> m_keys;
    std::array<double, kBatch> m_energies;
    std::array<double, kBatch> m_times;
    std::array<double, kBatch> m_uncertainties;
    std::array<float, kBatch> m_levels;
    std::array<std::uint8_t, kBatch> m_certain;
};

}  // namespace quorvant
