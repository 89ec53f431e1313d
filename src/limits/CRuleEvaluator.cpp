/*
 * Turns a log's records into the values one limit rule is judged by. The constructor settles
 * whether the log measures the metric and which field of a record to read; Add then feeds the sums
 * of the rule's window kind and rebuilds the running value, which Current and Projection read.
 * Block windows take another path: Add hands out a block's value only once a record falls in a
 * different block, so Finish has to be called after the last record to get the final one. The rule
 * is held by reference and values point at its levels, so it must outlive both.
 */
#include "limits/CRuleEvaluator.h"

#include "core/Energy.h"
#include "leq/LogHeader.h"
#include "limits/RuleOutcome.h"

namespace quorvant {

namespace {

// Lmax and LCpeak count as measured whatever the log's weighting; a record that lacks the level
// simply gives no value.
bool MeasuresMetric(LimitMetric metric, const LimitLogFacts& facts)
{
    switch (metric) {
        case LimitMetric::LAeq:
            return facts.weighting == kWeightingA;
        case LimitMetric::LCeq:
            return facts.weighting == kWeightingC || facts.bands;
        case LimitMetric::Lmax:
        case LimitMetric::LCpeak:
            return true;
    }
    return false;
}

// Gives a pointer to member, so that reading a level needs no switch per record. LCeq reads leq on
// a C-weighted log and cLeq when it has to come from the bands.
std::optional<double> LimitRecord::*FieldOf(LimitMetric metric, bool cWeightedFromBands)
{
    switch (metric) {
        case LimitMetric::LAeq:
            return &LimitRecord::leq;
        case LimitMetric::LCeq:
            return cWeightedFromBands ? &LimitRecord::cLeq : &LimitRecord::leq;
        case LimitMetric::Lmax:
            return &LimitRecord::maxLevel;
        case LimitMetric::LCpeak:
            return &LimitRecord::peak;
    }
    return &LimitRecord::leq;
}

RuleValue LevelAt(double level, const LimitLevels& levels, std::uint32_t time)
{
    return {level, 0.0, false, &levels, time, time};
}

RuleValue EnergyAt(double meanEnergy, const LimitLevels& levels, std::uint32_t first,
                   std::uint32_t last)
{
    return {0.0, meanEnergy, true, &levels, first, last};
}

}  // namespace

// m_field is formed from m_cWeightedFromBands, and members are initialised in the order the class
// declares them, so that flag must stay declared before m_field.
CRuleEvaluator::CRuleEvaluator(const LimitRule& rule, const LimitLogFacts& facts)
    : m_rule(rule),
      m_measured(MeasuresMetric(rule.metric, facts)),
      m_cWeightedFromBands(rule.metric == LimitMetric::LCeq && facts.weighting != kWeightingC),
      m_field(FieldOf(rule.metric, m_cWeightedFromBands)),
      m_fixedLevels(rule.schedule.empty() ? &rule.levels : nullptr),
      m_sliding(rule.window.seconds)
{
}

const RuleValue* CRuleEvaluator::Add(const LimitRecord& record, const LocalMoment& covered)
{
    if (!m_measured) {
        return nullptr;
    }
    const std::optional<double>& level = LevelOf(record);
    const LimitLevels& levels = LevelsAt(covered.secondOfDay);
    std::optional<double> meanEnergy;
    // Cleared first, so that a record without a value does not leave the previous one standing.
    m_running.reset();
    // Taken apart rather than copied whole: the record was just filled field by field, and a
    // copy of the whole optional would wait for those writes to land.
    m_lastLevel =
        record.duration > 0.0 && level.has_value() ? std::optional<double>(*level) : std::nullopt;
    m_lastTime = record.time;
    switch (m_rule.window.kind) {
        case WindowKind::Record:
            // No duration is asked for here: the level stands alone and is not weighted into a
            // mean.
            if (level) {
                m_running = LevelAt(*level, levels, record.time);
            }
            return m_running ? &*m_running : nullptr;
        case WindowKind::Sliding:
            m_sliding.Add(record.time, level, record.duration);
            meanEnergy = m_sliding.MeanEnergy();
            break;
        case WindowKind::Whole:
            if (level && record.duration > 0.0) {
                m_whole.Add(*level, record.duration);
            }
            meanEnergy = m_whole.MeanEnergy();
            break;
        case WindowKind::Blocks:
            return AddToBlock(record, covered);
    }
    if (meanEnergy) {
        m_running = EnergyAt(*meanEnergy, levels, record.time, record.time);
    }
    return m_running ? &*m_running : nullptr;
}

const RuleValue* CRuleEvaluator::AddToBlock(const LimitRecord& record, const LocalMoment& covered)
{
    const std::int64_t index = covered.secondOfDay / m_rule.window.seconds;
    const RuleValue* closed = nullptr;
    // The index repeats daily: with 1800 s blocks, second 5400 falls in block 3 on any day, so the
    // day is compared too.
    if (index != m_block.index || covered.day != m_block.day) {
        // Has to come before m_block is replaced; the value is copied into m_closed and so
        // outlasts the old block.
        closed = CloseBlock();
        m_block = Block{};
        m_block.day = covered.day;
        m_block.index = index;
        // The levels in force when the block began judge the whole block.
        m_block.levels = &LevelsAt(static_cast<std::int32_t>(index * m_rule.window.seconds));
        m_block.firstTime = record.time;
    }
    const std::optional<double>& level = LevelOf(record);
    if (level && record.duration > 0.0) {
        m_block.sums.Add(*level, record.duration);
    }
    m_block.lastTime = record.time;
    m_block.coveredUntil = covered.secondOfDay + 1;
    m_running.reset();
    if (const std::optional<double> mean = m_block.sums.MeanEnergy()) {
        m_running = EnergyAt(*mean, *m_block.levels, m_block.firstTime, m_block.lastTime);
    }
    return closed;
}

const RuleValue* CRuleEvaluator::CloseBlock()
{
    if (m_block.index < 0) {
        return nullptr;
    }
    const std::optional<double> mean = m_block.sums.MeanEnergy();
    // Marks the block closed even when it has no mean, so that a second call gives nothing.
    m_block.index = -1;
    if (!mean) {
        return nullptr;
    }
    m_closed = EnergyAt(*mean, *m_block.levels, m_block.firstTime, m_block.lastTime);
    return &m_closed;
}

const RuleValue* CRuleEvaluator::Finish()
{
    if (!m_measured || m_rule.window.kind != WindowKind::Blocks) {
        return nullptr;
    }
    return CloseBlock();
}

std::optional<LimitProjection> CRuleEvaluator::Projection() const
{
    if (!m_running || !m_lastLevel || Exceeds(m_running->Level(), m_running->levels->limit)) {
        return std::nullopt;
    }
    const double limit = m_running->levels->limit;
    // The searches below tell when a mean reaches a level, while the limit has to be exceeded,
    // hence the lowest level that does so.
    const double target = LowestExceeding(limit);
    std::optional<double> seconds;
    if (m_rule.window.kind == WindowKind::Sliding) {
        seconds = m_sliding.SecondsUntilMeanReaches(target, *m_lastLevel, m_lastTime);
    } else if (m_rule.window.kind == WindowKind::Blocks) {
        const EnergySums& sums = m_block.sums;
        seconds = SecondsUntilMeanReaches(target, sums.seconds, sums.energy, *m_lastLevel);
        const std::int64_t blockEnd = (m_block.index + 1) * m_rule.window.seconds;
        // With 1800 s blocks, block 3 ends at second 7200; covered until 6600, it has 600 s left,
        // so a crossing 700 s away is dropped.
        if (seconds && *seconds > static_cast<double>(blockEnd - m_block.coveredUntil)) {
            seconds.reset();  // the block ends first, and the next one starts afresh
        }
    }
    if (!seconds) {
        return std::nullopt;
    }
    return LimitProjection{*seconds, limit, *m_lastLevel};
}

std::optional<double> CRuleEvaluator::Current() const
{
    return m_running ? std::optional<double>(m_running->Level()) : std::nullopt;
}

}  // namespace quorvant
