#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>

namespace quorvant {

// What the status bar's mail pane shows: "Email Sent: %u Fail: %u", and in its tooltip when the
// last mail went out and why the last attempt failed, in the words of the server where it gave
// any. The counters go back to zero whenever reading starts; the tooltip keeps the last reason,
// since that is what a user looks for after the fact.
class CMailStatus {
public:
    void SetCounters(std::uint32_t sent, std::uint32_t failed, const QDateTime& now);
    void SetFailure(const std::string& reason, const QDateTime& now);

    QString Text() const;
    QString ToolTip() const;

private:
    std::uint32_t m_sent = 0;
    std::uint32_t m_failed = 0;
    QDateTime m_lastSent;
    QDateTime m_lastFailure;
    QString m_lastReason;
};

}  // namespace quorvant
