#pragma once

#include <vector>

#include "limits/CRuleEvaluator.h"
#include "limits/LimitProfile.h"
#include "limits/LimitRecord.h"
#include "limits/LocalClock.h"
#include "limits/RuleOutcome.h"

namespace quorvant {

class CLeqData;

// Every rule of a profile over the records of one log, record by record: the live log feeds it
// each record as it closes, `Evaluate` feeds it a loaded log's records, and both end in the same
// outcomes.
class CProfileEvaluator {
public:
    // The profile must outlive the evaluator.
    CProfileEvaluator(const LimitProfile& profile, const LimitLogFacts& facts);

    void Add(const LimitRecord& record);
    // Closes the last block and the running episodes; no record is added after this.
    void Finish();

    const LimitProfile& Profile() const { return m_profile; }
    std::size_t RuleCount() const { return m_rules.size(); }
    bool Measured(std::size_t rule) const { return m_rules[rule].evaluator.Measured(); }
    const RuleOutcome& Outcome(std::size_t rule) const { return m_rules[rule].outcome; }
    // The rule's value as of the last record (an open block's value so far).
    const std::optional<RuleValue>& Running(std::size_t rule) const
    {
        return m_rules[rule].evaluator.Running();
    }
    std::optional<LimitProjection> Projection(std::size_t rule) const
    {
        return m_rules[rule].evaluator.Projection();
    }
    // Whether any value of any rule broke its limit.
    bool AnyLimitExceeded() const;

    static CProfileEvaluator Evaluate(const LimitProfile& profile, const CLeqData& log);

private:
    struct Rule {
        CRuleEvaluator evaluator;
        RuleOutcome outcome;
    };

    // A log this long is worth a thread a rule.
    static constexpr std::size_t kRecordsWorthAThread = 100000;

    static void AddTo(Rule& rule, const LimitRecord& record, const LocalMoment& covered)
    {
        if (const RuleValue* value = rule.evaluator.Add(record, covered)) {
            rule.outcome.Take(*value);
        }
    }
    // Every record of the log through the rules [firstRule, endRule).
    void AddRecords(const CLeqData& log, std::size_t firstRule, std::size_t endRule);

    const LimitProfile& m_profile;
    std::vector<Rule> m_rules;
    // Only clock blocks and day/night schedules ask for local time.
    bool m_needsLocalTime = false;
    // Only an LCeq rule on a log that is not C-weighted reads the bands' C-weighted sum.
    bool m_needsBandSum = false;
    LocalClock m_clock;
};

}  // namespace quorvant
