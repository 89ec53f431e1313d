#include "limits/CProfileEvaluator.h"

#include "leq/CLeqData.h"

namespace quorvant {

CProfileEvaluator::CProfileEvaluator(const LimitProfile& profile, const LimitLogFacts& facts)
    : m_profile(profile)
{
    m_rules.reserve(profile.rules.size());
    for (const LimitRule& rule : profile.rules) {
        m_rules.push_back({CRuleEvaluator(rule, facts), RuleOutcome{}});
        m_needsLocalTime =
            m_needsLocalTime || rule.window.kind == WindowKind::Blocks || !rule.schedule.empty();
        m_needsBandSum = m_needsBandSum || m_rules.back().evaluator.ReadsBandSum();
    }
}

void CProfileEvaluator::Add(const LimitRecord& record)
{
    // A record belongs to the clock time of the last second it covers: one that ends on the
    // stroke of 22:00 was measured before 22:00.
    const LocalMoment covered =
        m_needsLocalTime ? m_clock.At(record.absoluteTime - 1) : LocalMoment{};
    for (Rule& rule : m_rules) {
        if (const RuleValue* value = rule.evaluator.Add(record, covered)) {
            rule.outcome.Take(*value);
        }
    }
}

void CProfileEvaluator::Finish()
{
    for (Rule& rule : m_rules) {
        if (const RuleValue* value = rule.evaluator.Finish()) {
            rule.outcome.Take(*value);
        }
        rule.outcome.Finish();
    }
}

bool CProfileEvaluator::AnyLimitExceeded() const
{
    for (const Rule& rule : m_rules) {
        if (rule.outcome.AboveLimit() > 0) {
            return true;
        }
    }
    return false;
}

CProfileEvaluator CProfileEvaluator::Evaluate(const LimitProfile& profile, const CLeqData& log)
{
    const LogHeader& header = log.Header();
    CProfileEvaluator evaluator(profile, LimitFactsOf(header));
    if (log.IsOctave()) {
        for (const OctaveLogRecord& record : log.OctaveRecords()) {
            evaluator.Add(LimitRecordOf(header, record, evaluator.m_needsBandSum));
        }
    } else {
        for (const LogRecord& record : log.Records()) {
            evaluator.Add(LimitRecordOf(header, record));
        }
    }
    evaluator.Finish();
    return evaluator;
}

}  // namespace quorvant
