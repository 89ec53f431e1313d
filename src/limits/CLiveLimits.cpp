/*
 * Feeds each live record to the profile's evaluation first, then hands every running value to its
 * rule's alarm tracker and collects the events.
 */
#include "limits/CLiveLimits.h"

namespace quorvant {

CLiveLimits::CLiveLimits(const LimitProfile& profile, const LimitLogFacts& facts,
                         std::uint32_t reminderSeconds)
    : m_evaluation(profile, facts)
{
    m_alarms.reserve(profile.rules.size());
    // Same order as the evaluation's rules, so one index serves both.
    for (const LimitRule& rule : profile.rules) {
        m_alarms.emplace_back(rule, reminderSeconds);
    }
}

std::vector<AlarmEvent> CLiveLimits::Add(const LimitRecord& record)
{
    m_evaluation.Add(record);
    std::vector<AlarmEvent> events;
    for (std::size_t rule = 0; rule < m_alarms.size(); ++rule) {
        const std::optional<RuleValue>& value = m_evaluation.Running(rule);
        // Without a running value the alarm stays as it is, its timed runs included.
        if (!value) {
            continue;
        }
        if (std::optional<AlarmEvent> event =
                m_alarms[rule].Take(*value, record.time, record.duration)) {
            events.push_back(std::move(*event));
        }
    }
    return events;
}

}  // namespace quorvant
