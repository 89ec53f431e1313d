#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "leq/CLeqData.h"
#include "leq/CRollingSeriesBuilder.h"
#include "leq/ChunkedWindowSums.h"
#include "leq/FastRecordTerms.h"
#include "leq/PendingLevels.h"
#include "leq/PeriodRewriter.h"
#include "leq/RollingBuildSupport.h"

namespace quorvant {

// The values of a uniform log's records (see BuildUniform) from `begin` on, a block at a time and
// as far as each call asks: the sums are kept from one call to the next, so that a log whose
// records arrive a stretch at a time is built as they come. The values, the period values and the
// span series are those the sliding walk gives.
template <class Record>
class CRollingSeriesBuilder::UniformRun {
public:
    // Reads the records from `periodStart` (the first of begin's period) and the window before
    // `begin` for their sums, which must be in place. `plan` is read afresh at each call: what a
    // log still being read knows of it may grow in between.
    UniformRun(CRollingSeriesBuilder& builder, RecordList<Record>& records, const UniformPlan& plan,
               std::size_t begin, std::size_t periodStart)
        : m_builder(builder),
          m_records(records),
          m_plan(plan),
          m_periods(builder.RecordPeriods(records)),
          // No more terms than records are ever pushed: a window wider than the log holds them all.
          m_sums(plan.width, records.size()),
          m_energies(records),
          m_pending(builder.m_log.m_header.leqCorrection),
          // The windows hold the records after their first one: record 0 never adds to a sum.
          m_sumsFrom(std::max<std::size_t>(1, begin > plan.width ? begin - plan.width : 0)),
          m_next(std::min(periodStart, m_sumsFrom))
    {
        Prime(begin, periodStart);
    }

    // The values of the records before `end`. False, with nothing more built then or after, once
    // a record is found not to be uniform.
    bool RunTo(std::size_t end)
    {
        for (; m_outcome.uniform && m_next < end; m_next += m_energies.Filled()) {
            if (!m_energies.FillUniform(m_next, end, Duration())) {
                m_outcome.uniform = false;
                break;
            }
            TakeBlock(m_next, m_next + m_energies.Filled());
        }
        return m_outcome.uniform;
    }

    // What the run found, with every value it took in its place.
    UniformOutcome Finish()
    {
        if (m_outcome.uniform) {
            m_outcome.fallbacks += m_builder.ResolveWindows(m_pending, m_records);
            m_periods.Flush();
            m_outcome.periodFallbacks = m_periods.Fallbacks();
        }
        return m_outcome;
    }

private:
    float Duration() const { return static_cast<float>(m_plan.duration); }

    // Only the sums of the records before `begin`.
    void Prime(std::size_t begin, std::size_t periodStart)
    {
        for (; m_next < begin; m_next += m_energies.Filled()) {
            if (!m_energies.FillUniform(m_next, begin, Duration())) {
                m_outcome.uniform = false;
                return;
            }
            const std::size_t blockEnd = m_next + m_energies.Filled();
            const double* energy = m_energies.Energies();
            if (blockEnd > periodStart) {
                const std::size_t at = std::max(m_next, periodStart);
                m_periods.PrimeUniform(at, blockEnd - at, energy + (at - m_next),
                                       m_energies.Times() + (at - m_next), m_plan.duration);
            }
            if (blockEnd > m_sumsFrom) {
                const std::size_t at = std::max(m_next, m_sumsFrom);
                m_sums.PushAll(energy + (at - m_next), blockEnd - at, m_windowEnergies.data());
            }
        }
    }

    // The period values and window sums of the block [block, blockEnd) FillUniform formed, then its
    // rolling values: a block whose windows are all full at once, the others record by record.
    void TakeBlock(std::size_t block, std::size_t blockEnd)
    {
        const double* energy = m_energies.Energies();
        m_periods.TakeUniform(block, blockEnd - block, energy, m_energies.Times(), m_plan.duration);
        const std::size_t at = std::max(block, m_sumsFrom);
        m_sums.PushAll(energy + (at - block), blockEnd - at,
                       m_windowEnergies.data() + (at - block));
        if (block > m_plan.width && block >= m_plan.rolling && blockEnd <= m_plan.windowsEnd) {
            m_outcome.fallbacks +=
                m_builder.FullWindows(m_records, m_plan, block, blockEnd, m_windowEnergies.data(),
                                      m_sums.RelativeError());
            return;
        }
        for (std::size_t i = block; i < blockEnd; ++i) {
            TakeRecord(i, m_windowEnergies[i - block]);
        }
    }

    void TakeRecord(std::size_t i, double windowEnergy)
    {
        std::vector<float>& series = m_builder.m_log.m_rollingSeries;
        const Record& record = m_records[i];
        if (i < m_plan.rolling) {
            series[i] = record.sessionLeq;
            return;
        }
        if (i >= m_plan.windowsEnd) {
            // The whole log: the stored session Leq, as SpanLeq answers it.
            const double leq = record.sessionLeq;
            series[i] = leq > 0.0 ? static_cast<float>(leq) : 0.0f;
            return;
        }
        const Window window{m_plan.FirstOf(i), i};
        const std::size_t terms = i - window.first;
        if (terms == 0) {
            // No time beyond the seed: the seed's own level.
            series[i] = static_cast<float>(double{record.intervalLeq} +
                                           m_builder.m_log.m_header.leqCorrection);
            return;
        }
        const double uncertainty = rolling::WindowLevelUncertainty(terms, m_sums.RelativeError());
        if (!m_pending.Add({i, window}, windowEnergy, static_cast<double>(terms) * m_plan.duration,
                           uncertainty)) {
            m_outcome.fallbacks += m_builder.ResolveWindows(m_pending, m_records);
        }
    }

    CRollingSeriesBuilder& m_builder;
    RecordList<Record>& m_records;
    const UniformPlan& m_plan;
    rolling::PeriodRewriter<Record> m_periods;
    ChunkedWindowSums m_sums;
    rolling::EnergyBlocks<Record> m_energies;
    std::array<double, rolling::EnergyBlocks<Record>::kBlock> m_windowEnergies{};  // the block's
    PendingLevels<WindowValue> m_pending;
    UniformOutcome m_outcome;
    std::size_t m_sumsFrom;
    std::size_t m_next;  // the first record not yet taken
};

}  // namespace quorvant
