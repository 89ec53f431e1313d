/*
 * Turns a series of mail results into one opened and one closed message per spell of trouble.
 * Failed and Tick both end in OpenIfDue, which compares the running spell with the thresholds,
 * while Sent ends the spell.
 */
#include "limits/MailFailureWatch.h"

#include "core/LineText.h"

namespace quorvant {

const char* HealthKindName(HealthChange::Kind kind)
{
    switch (kind) {
        case HealthChange::Kind::Opened:
            return "opened";
        case HealthChange::Kind::Closed:
            return "closed";
        case HealthChange::Kind::Occurred:
            return "occurred";
    }
    return "";
}

std::optional<HealthChange> MailFailureWatch::Failed(double now, const std::string& reason)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    ++m_inARow;
    // Only the first failure sets the start, so the time covers the whole spell.
    if (!m_failingSince) {
        m_failingSince = now;
    }
    m_lastReason = OneLineText(reason);
    return OpenIfDue(now);
}

std::optional<HealthChange> MailFailureWatch::Tick(double now)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return OpenIfDue(now);
}

std::optional<HealthChange> MailFailureWatch::Sent()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // The spell ends even if no alarm was open, so failures on either side of a success do not add
    // up.
    m_inARow = 0;
    m_failingSince.reset();
    if (!m_open) {
        return std::nullopt;
    }
    m_open = false;
    return HealthChange{HealthChange::Kind::Closed, "E-mails go through again."};
}

bool MailFailureWatch::Open() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_open;
}

// The caller must hold m_lock; std::mutex is not recursive, so locking here again would deadlock.
// Nothing is returned while an alarm is open, so each spell is announced once.
std::optional<HealthChange> MailFailureWatch::OpenIfDue(double now)
{
    if (m_open || !m_failingSince) {
        return std::nullopt;
    }
    const double failingFor = now - *m_failingSince;
    // With the defaults, a third failure opens at once, and a single failure opens at the first
    // Tick 600 s later. If both apply, the message gives the count.
    const bool tooMany = m_thresholds.failuresInARow > 0 && m_inARow >= m_thresholds.failuresInARow;
    const bool tooLong =
        m_thresholds.failingSeconds > 0 && failingFor >= m_thresholds.failingSeconds;
    if (!tooMany && !tooLong) {
        return std::nullopt;
    }
    m_open = true;
    const std::string what =
        tooMany ? std::to_string(m_inARow) + " attempt(s) in a row did not go through"
                : "no attempt has gone through for " +
                      std::to_string(static_cast<long long>(failingFor)) + " s";
    return HealthChange{HealthChange::Kind::Opened,
                        "E-mails fail: " + what + " (last: " + m_lastReason + ")."};
}

}  // namespace quorvant
