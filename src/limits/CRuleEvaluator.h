#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "limits/EnergySums.h"
#include "limits/LimitProfile.h"
#include "limits/LimitProjection.h"
#include "limits/LimitRecord.h"
#include "limits/LocalClock.h"
#include "limits/SlidingEnergyWindow.h"

namespace quorvant {

// One value of a rule with the levels it is judged against: a record's value, or a clock
// block's once the block is complete. An energy mean is kept as the mean energy and turned into
// decibels only when asked: over a long log most values change nothing, and they can be told
// from their energy alone.
struct RuleValue {
    double level = 0.0;       // dB, for a record's own value
    double meanEnergy = 0.0;  // 10^(L/10), for an energy mean
    bool fromEnergy = false;
    const LimitLevels* levels = nullptr;  // the rule's own, or its schedule entry's
    std::uint32_t firstTime = 0;          // record time of the first record it covers
    std::uint32_t lastTime = 0;           // and of the last
    double Level() const { return fromEnergy ? 10.0 * std::log10(meanEnergy) : level; }
};

// Forms a rule's values record by record, at a constant cost per record, so that a live log and
// the same log loaded from its file give the same values.
class CRuleEvaluator {
public:
    CRuleEvaluator(const LimitRule& rule, const LimitLogFacts& facts);

    // False when the log does not measure what the rule asks for (an LAeq rule on a C-weighted
    // log, an LCeq rule without C weighting or bands): such a rule has no values.
    bool Measured() const { return m_measured; }
    // Whether its values come from the bands' C-weighted sum.
    bool ReadsBandSum() const { return m_measured && m_cWeightedFromBands; }

    // Takes the next record; `covered` is the local moment of the last second it covers. Gives
    // the value the record completes: its own for sliding, whole and record windows; for blocks,
    // the value of the previous block when this record begins a new one.
    // The value stays valid until the next call. None when the record completes no value.
    const RuleValue* Add(const LimitRecord& record, const LocalMoment& covered);
    // The value of the block still open at the end of the records (blocks only).
    const RuleValue* Finish();
    // The running value of the open block, or the last record's value: what a live display and
    // the alarms follow.
    std::optional<double> Current() const;
    const std::optional<RuleValue>& Running() const { return m_running; }
    // For a sliding window, or a block before it ends: when the value would exceed the limit if
    // the last record's level went on. None when it is above already, or never gets there.
    std::optional<LimitProjection> Projection() const;

private:
    struct Block {
        std::int64_t day = 0;
        std::int64_t index = -1;
        EnergySums sums;
        const LimitLevels* levels = nullptr;
        std::uint32_t firstTime = 0;
        std::uint32_t lastTime = 0;
        std::int64_t coveredUntil = 0;  // local second of the day the last record ends at
    };

    const std::optional<double>& LevelOf(const LimitRecord& record) const
    {
        return record.*m_field;
    }
    const LimitLevels& LevelsAt(std::int32_t secondOfDay) const
    {
        return m_fixedLevels != nullptr ? *m_fixedLevels : m_rule.LevelsAt(secondOfDay);
    }
    const RuleValue* AddToBlock(const LimitRecord& record, const LocalMoment& covered);
    const RuleValue* CloseBlock();

    const LimitRule& m_rule;
    bool m_measured;
    bool m_cWeightedFromBands;  // an A-weighted log's LCeq comes from its bands
    // The record's level the rule reads, and its levels when they never change with the time
    // of day (else null): both settled once, as each record asks for them.
    std::optional<double> LimitRecord::*m_field;
    const LimitLevels* m_fixedLevels;
    SlidingEnergyWindow m_sliding;
    EnergySums m_whole;
    Block m_block;
    std::optional<RuleValue> m_running;
    std::optional<double> m_lastLevel;  // the last record's own level
    std::uint32_t m_lastTime = 0;
    RuleValue m_closed;  // the block the last record ended
};

}  // namespace quorvant
