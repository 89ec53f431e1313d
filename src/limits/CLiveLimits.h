#pragma once

#include <memory>
#include <vector>

#include "limits/CAlarmTracker.h"
#include "limits/CProfileEvaluator.h"

namespace quorvant {

// A profile watched over a live log: every closed record goes through the rules as `evaluate`
// would take it from the file, and each rule's alarm follows the running values.
class CLiveLimits {
public:
    // The profile must outlive this.
    CLiveLimits(const LimitProfile& profile, const LimitLogFacts& facts,
                std::uint32_t reminderSeconds);

    // The record just closed; gives the alarm changes it brought, in rule order.
    std::vector<AlarmEvent> Add(const LimitRecord& record);

    const CProfileEvaluator& Evaluation() const { return m_evaluation; }
    bool AlarmOpen(std::size_t rule) const { return m_alarms[rule].Open(); }

private:
    CProfileEvaluator m_evaluation;
    std::vector<CAlarmTracker> m_alarms;
};

}  // namespace quorvant
