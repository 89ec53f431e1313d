/*
 * Turns the successive values of one rule into alarm events, at most one per record. Take times a
 * run above the limit until it opens the alarm, then a run below the closing level until it closes
 * it. Records must come in time order, since both runs are measured from stored record times.
 */
#include "limits/CAlarmTracker.h"

#include "limits/RuleOutcome.h"

namespace quorvant {

const char* AlarmKindName(AlarmEvent::Kind kind)
{
    switch (kind) {
        case AlarmEvent::Kind::Opened:
            return "opened";
        case AlarmEvent::Kind::Reminder:
            return "reminder";
        case AlarmEvent::Kind::Closed:
            return "closed";
    }
    return "";
}

CAlarmTracker::CAlarmTracker(const LimitRule& rule, std::uint32_t reminderSeconds)
    : m_rule(rule), m_reminderSeconds(reminderSeconds)
{
}

AlarmEvent CAlarmTracker::Event(AlarmEvent::Kind kind, double value, double limit,
                                std::uint32_t time) const
{
    return {kind, m_rule.name, time, value, limit, m_peak};
}

std::optional<AlarmEvent> CAlarmTracker::Take(const RuleValue& value, std::uint32_t time,
                                              double duration)
{
    // The record's own seconds count towards a run: a one-second record above the limit has
    // been above it for one second.
    const double began = static_cast<double>(time) - duration;
    const double level = value.Level();
    const double limit = value.levels->limit;
    if (!m_open) {
        if (!Exceeds(level, limit)) {
            m_aboveSince.reset();
            return std::nullopt;
        }
        if (!m_aboveSince) {
            m_aboveSince = began;
        }
        // With a minimum of 3 and one-second records ending at 11, 12 and 13, the run began at 10,
        // so the third opens the alarm.
        if (time - *m_aboveSince < m_rule.minDuration) {
            return std::nullopt;
        }
        m_open = true;
        m_belowSince.reset();
        m_peak = level;
        m_lastNotice = time;
        return Event(AlarmEvent::Kind::Opened, level, limit, time);
    }
    m_peak = level > m_peak ? level : m_peak;
    if (RoundedToHundredths(level) < limit - m_rule.hysteresis) {
        if (!m_belowSince) {
            m_belowSince = began;
        }
        if (time - *m_belowSince >= m_rule.minDuration) {
            m_open = false;
            m_aboveSince.reset();
            return Event(AlarmEvent::Kind::Closed, level, limit, time);
        }
    } else {
        // One value back at or above the closing level discards the run, so closing needs unbroken
        // time below it.
        m_belowSince.reset();
    }
    // Reached too while a run below is still too short; a closing record has already returned.
    if (m_reminderSeconds > 0 && time - m_lastNotice >= m_reminderSeconds) {
        m_lastNotice = time;
        return Event(AlarmEvent::Kind::Reminder, level, limit, time);
    }
    return std::nullopt;
}

}  // namespace quorvant
