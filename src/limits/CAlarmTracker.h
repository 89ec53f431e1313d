#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "limits/CRuleEvaluator.h"
#include "limits/LimitProfile.h"

namespace quorvant {

// A change in an alarm's life that somebody is told about.
struct AlarmEvent {
    enum class Kind { Opened, Reminder, Closed };

    Kind kind = Kind::Opened;
    std::string rule;
    std::uint32_t time = 0;  // record time the change was seen at
    double value = 0.0;      // the rule's value then
    double limit = 0.0;      // the limit in force then
    double peak = 0.0;       // highest value since the alarm opened
};

const char* AlarmKindName(AlarmEvent::Kind kind);

// The life of one rule's alarm over the live values: it opens once the value has been above the
// limit for the rule's minimum duration, and closes once it has been below the limit less the
// hysteresis for as long; in between it is quiet but for a reminder every `reminderSeconds`
// (none when 0). So an episode that wavers around the limit gives one alarm, not one a record.
class CAlarmTracker {
public:
    CAlarmTracker(const LimitRule& rule, std::uint32_t reminderSeconds);

    // The rule's value after a record that ended at `time` and covered `duration` seconds.
    std::optional<AlarmEvent> Take(const RuleValue& value, std::uint32_t time, double duration);

    bool Open() const { return m_open; }

private:
    AlarmEvent Event(AlarmEvent::Kind kind, double value, double limit, std::uint32_t time) const;

    const LimitRule& m_rule;
    std::uint32_t m_reminderSeconds;
    bool m_open = false;
    std::optional<double> m_aboveSince;  // record time the current run above the limit began
    std::optional<double> m_belowSince;  // and the run below the closing level
    std::uint32_t m_lastNotice = 0;
    double m_peak = 0.0;
};

}  // namespace quorvant
