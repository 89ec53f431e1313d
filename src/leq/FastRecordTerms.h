#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "leq/LevelBatch.h"
#include "leq/LevelCertainty.h"
#include "leq/RecordList.h"

namespace quorvant::rolling {

// Records whose energy the fast path forms: a level within ±400 dB and a duration of 0 or of
// ordinary size, so that every energy and every sum stays a normal double.
inline bool Ordinary(double level, double duration)
{
    return std::fabs(level) <= 400.0 &&
           (duration == 0.0 || (duration >= 1e-30 && duration <= 1e30));
}

// Relative bound between an ordinary record's energy as formed here, exp(L·ln10/10)·d in double
// by BatchEnergies, and as SpanAccumulator forms it, pow(10, L/10)·d in extended precision.
// Rounding the exponent moves an energy by up to 0.23·|L| units of a double (92 at 400 dB) there
// and twice that here; the batch exponential and the power add their own few units, and the
// products at most 10 more.
constexpr double kTermUnits = 3.0 * 92.0 + kBatchMathUlps + 2.0 + 10.0;
static_assert(kTermUnits <= 300.0);
constexpr double kTermUncertainty = 300.0 * kDoubleUnit;

// Records whose fast terms are formed, and levels certified, at a time.
inline constexpr std::size_t kTermBlock = 512;

// What a record adds to the fast sums: its energy and duration, or nothing when it is not
// Ordinary.
struct FastTerm {
    double energy;
    double duration;
    bool ordinary;
};

// The broadband level of a record.
struct IntervalLevel {
    template <class Record>
    double operator()(const Record& record) const
    {
        return record.intervalLeq;
    }
};

// The fast terms of the records, formed a block at a time for records asked for in order, of the
// level `LevelOf` picks from each record.
template <class Record, class LevelOf = IntervalLevel>
class EnergyBlocks {
public:
    explicit EnergyBlocks(const RecordList<Record>& records, LevelOf levelOf = {})
        : m_records(records.data()), m_count(records.size()), m_levelOf(levelOf)
    {
    }
    FastTerm TermOf(std::size_t j)
    {
        if (j >= m_end) {
            Fill(j);
        }
        const std::size_t k = j - m_begin;
        return {m_energies[k], m_durations[k], m_ordinary[k] != 0};
    }

    static constexpr std::size_t kBlock = kTermBlock;

    // Only the records before `count` are read from now on: the ones after it may not be in
    // place yet. A block is formed a whole kBlock ahead otherwise.
    void ReadOnlyBefore(std::size_t count) { m_count = count; }

    // Forms the energies of the block of records from `first`, and before `end`, when each of
    // them lasts `duration`, has a level within ±400 dB and a later time than the record before
    // it; false, with nothing formed, otherwise.
    bool FillUniform(std::size_t first, std::size_t end, float duration)
    {
        m_begin = first;
        m_end = std::min({first + kBlock, end, m_count});
        bool uniform = true;
        for (std::size_t j = m_begin; j < m_end; ++j) {
            const Record& record = m_records[j];
            const double level = m_levelOf(record);
            // Without a branch: a block is nearly always uniform throughout.
            uniform &= (record.duration == duration) & (std::fabs(level) <= 400.0) &
                       (j == 0 || record.time > m_records[j - 1].time);
            m_levels[j - m_begin] = level;
            m_times[j - m_begin] = record.time;
        }
        if (!uniform) {
            m_end = m_begin;
            return false;
        }
        m_durations.fill(duration);
        m_ordinary.fill(1);  // so that TermOf gives the same terms for the block
        BatchEnergies(m_levels.data(), m_durations.data(), m_energies.data(), m_end - m_begin);
        return true;
    }
    // The energies FillUniform formed, the times of their records, and how many.
    const double* Energies() const { return m_energies.data(); }
    const std::uint32_t* Times() const { return m_times.data(); }
    std::size_t Filled() const { return m_end - m_begin; }

private:
    void Fill(std::size_t first)
    {
        m_begin = first;
        m_end = std::min(first + kBlock, m_count);
        const std::size_t count = m_end - m_begin;
        for (std::size_t k = 0; k < count; ++k) {
            const Record& record = m_records[m_begin + k];
            const double level = m_levelOf(record);
            const bool ordinary = Ordinary(level, record.duration);
            m_ordinary[k] = ordinary ? 1 : 0;
            m_levels[k] = ordinary ? level : 0.0;
            m_durations[k] = ordinary ? record.duration : 0.0;
        }
        BatchEnergies(m_levels.data(), m_durations.data(), m_energies.data(), count);
    }

    const Record* m_records;
    std::size_t m_count;
    LevelOf m_levelOf;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::array<double, kBlock> m_levels;
    std::array<double, kBlock> m_durations;
    std::array<double, kBlock> m_energies;
    std::array<std::uint8_t, kBlock> m_ordinary;
    std::array<std::uint32_t, kBlock> m_times;  // FillUniform's
};

}  // namespace quorvant::rolling
