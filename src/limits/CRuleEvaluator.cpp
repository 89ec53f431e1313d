#include "limits/CRuleEvaluator.h"

#include "leq/LogHeader.h"

namespace quorvant {

namespace {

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

RuleValue ValueAt(double value, const LimitLevels& levels, std::uint32_t time)
{
    return {value, levels, time, time};
}

}  // namespace

CRuleEvaluator::CRuleEvaluator(const LimitRule& rule, const LimitLogFacts& facts)
    : m_rule(rule),
      m_measured(MeasuresMetric(rule.metric, facts)),
      m_cWeightedFromBands(rule.metric == LimitMetric::LCeq && facts.weighting != kWeightingC),
      m_sliding(rule.window.seconds)
{
}

std::optional<double> CRuleEvaluator::LevelOf(const LimitRecord& record) const
{
    switch (m_rule.metric) {
        case LimitMetric::LAeq:
            return record.leq;
        case LimitMetric::LCeq:
            return m_cWeightedFromBands ? record.cLeq : record.leq;
        case LimitMetric::Lmax:
            return record.maxLevel;
        case LimitMetric::LCpeak:
            return record.peak;
    }
    return std::nullopt;
}

std::optional<RuleValue> CRuleEvaluator::Add(const LimitRecord& record, const LocalMoment& covered)
{
    if (!m_measured) {
        return std::nullopt;
    }
    const std::optional<double> level = LevelOf(record);
    std::optional<double> value;
    switch (m_rule.window.kind) {
        case WindowKind::Record:
            value = level;
            break;
        case WindowKind::Sliding:
            m_sliding.Add(record.time, level, record.duration);
            value = m_sliding.Mean();
            break;
        case WindowKind::Whole:
            if (level && record.duration > 0.0) {
                m_whole.Add(*level, record.duration);
            }
            value = m_whole.Mean();
            break;
        case WindowKind::Blocks:
            return AddToBlock(record, covered);
    }
    m_running.reset();
    if (value) {
        m_running = ValueAt(*value, m_rule.LevelsAt(covered.secondOfDay), record.time);
    }
    return m_running;
}

std::optional<RuleValue> CRuleEvaluator::AddToBlock(const LimitRecord& record,
                                                    const LocalMoment& covered)
{
    const std::int64_t index = covered.secondOfDay / m_rule.window.seconds;
    std::optional<RuleValue> closed;
    if (index != m_block.index || covered.day != m_block.day) {
        closed = CloseBlock();
        m_block = Block{};
        m_block.day = covered.day;
        m_block.index = index;
        // The levels in force when the block began judge the whole block.
        m_block.levels = m_rule.LevelsAt(static_cast<std::int32_t>(index * m_rule.window.seconds));
        m_block.firstTime = record.time;
    }
    const std::optional<double> level = LevelOf(record);
    if (level && record.duration > 0.0) {
        m_block.sums.Add(*level, record.duration);
    }
    m_block.lastTime = record.time;
    m_running.reset();
    if (const std::optional<double> mean = m_block.sums.Mean()) {
        m_running = RuleValue{*mean, m_block.levels, m_block.firstTime, m_block.lastTime};
    }
    return closed;
}

std::optional<RuleValue> CRuleEvaluator::CloseBlock()
{
    if (m_block.index < 0) {
        return std::nullopt;
    }
    const std::optional<double> mean = m_block.sums.Mean();
    m_block.index = -1;
    if (!mean) {
        return std::nullopt;
    }
    return RuleValue{*mean, m_block.levels, m_block.firstTime, m_block.lastTime};
}

std::optional<RuleValue> CRuleEvaluator::Finish()
{
    if (!m_measured || m_rule.window.kind != WindowKind::Blocks) {
        return std::nullopt;
    }
    return CloseBlock();
}

std::optional<double> CRuleEvaluator::Current() const
{
    return m_running ? std::optional<double>(m_running->value) : std::nullopt;
}

}  // namespace quorvant
