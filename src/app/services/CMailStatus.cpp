/*
 * Keeps the mail counters and the last failure, and words them for the pane and its tooltip. No
 * one reports a sent mail's time; SetCounters infers it from a rise, so it must compare with the
 * old count before storing the new one.
 */
#include "app/services/CMailStatus.h"

#include <QStringList>

namespace quorvant {

namespace {

QString Clock(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

void CMailStatus::SetCounters(std::uint32_t sent, std::uint32_t failed, const QDateTime& now)
{
    // A reset to zero is not a mail; any rise of the sent count is.
    if (sent > m_sent) {
        m_lastSent = now;
    }
    m_sent = sent;
    m_failed = failed;
}

void CMailStatus::SetFailure(const std::string& reason, const QDateTime& now)
{
    m_lastFailure = now;
    m_lastReason = QString::fromStdString(reason);
}

QString CMailStatus::Text() const
{
    return QStringLiteral("Email Sent: %1 Fail: %2").arg(m_sent).arg(m_failed);
}

QString CMailStatus::ToolTip() const
{
    QStringList lines;
    // A default QDateTime is invalid, so a time never set leaves its line out.
    if (m_lastSent.isValid()) {
        lines << QStringLiteral("Last mail sent %1.").arg(Clock(m_lastSent));
    }
    if (m_lastFailure.isValid()) {
        // Both arguments go in with one call, so a "%1" inside the reason is not replaced.
        lines << QStringLiteral("Last mail failed %1: %2").arg(Clock(m_lastFailure), m_lastReason);
    }
    if (lines.isEmpty()) {
        return QStringLiteral("No mail has been sent yet.");
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace quorvant
