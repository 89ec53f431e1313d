#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "leq/FastRecordTerms.h"
#include "leq/LogInfoRecord.h"
#include "leq/PendingLevels.h"
#include "leq/SpanAccumulator.h"

namespace quorvant::rolling {

// PeriodIndexOf for times met mostly in order: the division is done only when a time leaves the
// period found last.
class PeriodCursor {
public:
    explicit PeriodCursor(const PeriodSettings& settings) : m_settings(settings) {}
    std::int64_t operator()(std::uint32_t time)
    {
        const std::int64_t length = m_settings.periodLength;
        const std::int64_t n = std::int64_t{time} + length - m_settings.periodPhase - 1;
        if (n < m_low || n > m_high) {
            m_index = PeriodIndexOf(m_settings, time);
            if (length <= 0) {
                m_low = std::numeric_limits<std::int64_t>::min();
                m_high = std::numeric_limits<std::int64_t>::max();
            } else if (n >= 0) {
                m_low = m_index * length;
                m_high = m_low + length - 1;
            } else {
                m_low = 1;  // no range: negative times are rare enough to divide each time
                m_high = 0;
            }
        }
        return m_index;
    }
    // The first record of record j's period, the records before it walked back in time order.
    template <class Record>
    std::size_t FirstOfPeriod(const RecordList<Record>& records, std::size_t j)
    {
        const std::int64_t period = (*this)(records[j].time);
        while (j > 0 && (*this)(records[j - 1].time) == period) {
            --j;
        }
        return j;
    }

private:
    PeriodSettings m_settings;
    std::int64_t m_low = 1;
    std::int64_t m_high = 0;
    std::int64_t m_index = 0;
};

// The broadband levels, whose period values go into the records themselves.
template <class Record>
struct RecordPeriodValues {
    Record* records;
    double Level(const Record& record) const { return IntervalLevel{}(record); }
    void Store(std::size_t j, float value) const { records[j].periodLeq = value; }
};

// One band's levels, whose period values go into a series of their own.
template <class Record>
struct BandPeriodValues {
    int band;
    float* values;
    double Level(const Record& record) const { return record.bandIntervalLeq[band]; }
    void Store(std::size_t j, float value) const { values[j] = value; }
    // The level EnergyBlocks forms energies of.
    double operator()(const Record& record) const { return Level(record); }
};

// Rewrites a period series record by record as RecomputePeriodLeq and RecomputeBandPeriodLeq do:
// the energy average since the first record of the record's period, plus the correction. Sums
// in double precision stand in for the exact ones; their levels are certified a batch at a time.
// A value they cannot certify is formed from the exact sums, which trail behind and are brought
// up to the record only then: however many values of a period need them, they add each record of
// the period once.
template <class Record, class Values = RecordPeriodValues<Record>>
class PeriodRewriter {
public:
    PeriodRewriter(const RecordList<Record>& records, Values values, const PeriodSettings& settings,
                   double correction)
        : m_records(records.data()),
          m_values(values),
          m_periodOf(settings),
          m_correction(correction),
          m_pending(correction)
    {
    }

    // Record j with its fast energy; records come in order, each once.
    void Take(std::size_t j, double energy, bool ordinary)
    {
        if (EnterPeriodOf(j, m_records[j].time)) {
            m_fast = {};
        }
        m_fast.Add(energy, m_records[j].duration, ordinary);
        const Key key{j, m_start};
        bool room = true;
        if (!m_fast.ordinary) {
            room = m_pending.AddExact(key);
        } else if (!m_fast.positive) {
            // No time yet: the seed's level, as the exact span gives it.
            m_values.Store(j,
                           static_cast<float>(m_values.Level(m_records[m_start]) + m_correction));
        } else {
            room = m_pending.Add(key, m_fast.energy, m_fast.time, UncertaintyOf(m_fast.terms));
        }
        if (!room) {
            Flush();
        }
    }
    // Records [first, first + count), in order, of a log whose records are all Ordinary and all
    // last `duration` seconds, with their fast energies: the values Take gives, without the
    // per-record questions.
    void TakeUniform(std::size_t first, std::size_t count, const double* energies,
                     const std::uint32_t* times, double duration)
    {
        Flush();  // what was taken before comes first
        for (std::size_t done = 0; done < count; done += kTermBlock) {
            TakeUniformBlock(first + done, std::min(count - done, kTermBlock), energies + done,
                             times + done, duration);
        }
    }
    // The records of a uniform log from the start of a period up to the first one whose value is
    // wanted (another rewriter has the values before it): their sums only.
    void PrimeUniform(std::size_t first, std::size_t count, const double* energies,
                      const std::uint32_t* times, double duration)
    {
        for (std::size_t k = 0; k < count; ++k) {
            if (EnterPeriodOf(first + k, times[k])) {
                m_fast = {};
            }
            m_fast.Add(energies[k], duration, true);
        }
    }
    // Every value taken is in its record.
    void Flush()
    {
        m_fallbacks += m_pending.Resolve(
            [this](const Key& key, float level) { m_values.Store(key.record, level); },
            [this](const Key& key) { return ExactValue(key); });
    }
    std::size_t Fallbacks() const { return m_fallbacks; }

private:
    struct FastSum {
        double energy = 0.0;
        double time = 0.0;
        double terms = 0.0;
        bool positive = false;  // a duration above 0 so far
        bool ordinary = true;   // every record so far
        void Add(double termEnergy, double duration, bool isOrdinary)
        {
            energy += termEnergy;
            time += duration;
            terms += 1.0;
            positive = positive || duration > 0.0;
            ordinary = ordinary && isOrdinary;
        }
    };

    // TakeUniform for at most kTermBlock records: their sums, then their levels certified at once,
    // then the others formed the exact way in order.
    void TakeUniformBlock(std::size_t first, std::size_t count, const double* energies,
                          const std::uint32_t* times, double duration)
    {
        auto& [energySums, timeSums, uncertainties, starts, levels, certain] = m_block;
        // The sums stay in a local: the stores into the arrays cannot touch it.
        FastSum fast = m_fast;
        for (std::size_t k = 0; k < count; ++k) {
            if (EnterPeriodOf(first + k, times[k])) {
                fast = {};
            }
            fast.Add(energies[k], duration, true);
            energySums[k] = fast.energy;
            timeSums[k] = fast.time;
            // A period that took a record the fast sums could not (record by record, before)
            // stays with the exact sums to its end.
            uncertainties[k] =
                fast.ordinary ? UncertaintyOf(fast.terms) : std::numeric_limits<double>::infinity();
            starts[k] = m_start;
        }
        m_fast = fast;
        BatchCertainLevelFloats(energySums.data(), timeSums.data(), uncertainties.data(),
                                m_correction, levels.data(), certain.data(), count);
        for (std::size_t k = 0; k < count; ++k) {
            if (certain[k] != 0) {
                m_values.Store(first + k, levels[k]);
            } else {
                m_values.Store(first + k, ExactValue(Key{first + k, starts[k]}));
                ++m_fallbacks;
            }
        }
    }
    // True when record j, the next one taken, begins a period, whose sums start afresh: the
    // first one taken always does.
    bool EnterPeriodOf(std::size_t j, std::uint32_t time)
    {
        const std::int64_t period = m_periodOf(time);
        if (m_started && period == m_period) {
            return false;
        }
        m_started = true;
        m_period = period;
        m_start = j;
        return true;
    }

    // A record and the first record of its period.
    struct Key {
        std::size_t record;
        std::size_t start;
    };

    static double UncertaintyOf(double terms)
    {
        // Our two sums in double and the exact two in extended precision, each sequential over
        // non-negative terms, the energies of the records, and each side's division.
        return 1.01 * (terms * (2.0 * kDoubleUnit + 2.0 * kLongDoubleUnit) + kTermUncertainty) +
               kDoubleUnit + kLongDoubleUnit;
    }
    // Keys come in the order of their records, so the exact sums of a period only move forward.
    float ExactValue(const Key& key)
    {
        if (!m_exact || m_exactStart != key.start) {
            m_exact.emplace();
            m_exact->Seed(m_values.Level(m_records[key.start]), m_records[key.start].duration);
            m_exactStart = key.start;
            m_exactNext = key.start + 1;
        }
        for (; m_exactNext <= key.record; ++m_exactNext) {
            m_exact->Add(m_values.Level(m_records[m_exactNext]), m_records[m_exactNext].duration);
        }
        return m_exact->LevelAsFloat(m_correction);
    }

    // What TakeUniformBlock forms for each record of a block.
    struct UniformBlock {
        std::array<double, kTermBlock> energySums;
        std::array<double, kTermBlock> timeSums;
        std::array<double, kTermBlock> uncertainties;
        std::array<std::size_t, kTermBlock> starts;
        std::array<float, kTermBlock> levels;
        std::array<std::uint8_t, kTermBlock> certain;
    };

    const Record* m_records;
    Values m_values;
    PeriodCursor m_periodOf;
    double m_correction;
    bool m_started = false;
    std::int64_t m_period = 0;
    std::size_t m_start = 0;
    FastSum m_fast;
    PendingLevels<Key> m_pending;
    std::optional<SpanAccumulator> m_exact;  // the exact sums of m_exactStart's period
    std::size_t m_exactStart = 0;
    std::size_t m_exactNext = 0;  // the first record m_exact has not added
    std::size_t m_fallbacks = 0;
    UniformBlock m_block;
};

}  // namespace quorvant::rolling
