#include "limits/CProfileEvaluator.h"

#include "leq/CLeqData.h"

namespace quorvant {

CProfileEvaluator::CProfileEvaluator(const LimitProfile& profile, const LimitLogFacts& facts)
    : m_profile(profile)
{
    m_rules.reserve(profile.rules.size());
    for (const LimitRule& rule : profile.rules) {
        m_rules.push_back({CRuleEvaluator(rule, facts), RuleOutcome{}});
    }
}

void CProfileEvaluator::Add(const LimitRecord& record)
{
    // A record belongs to the clock time of the last second it covers: one that ends on the
    // stroke of 22:00 was measured before 22:00.
    const LocalMoment covered = m_clock.At(record.absoluteTime - 1);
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
    CProfileEvaluator evaluator(profile, LimitFactsOf(log.Header()));
    for (std::size_t i = 0; i < log.RecordCount(); ++i) {
        evaluator.Add(LimitRecordOf(log, i));
    }
    evaluator.Finish();
    return evaluator;
}

}  // namespace quorvant
