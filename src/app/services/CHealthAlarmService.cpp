/*
 * Gathers health events from several sources into one CHealthAlarms and spreads what it reports.
 * Mail results, health alerts, repaints of the live log and a one-second tick go into m_health;
 * its callback comes back through Tell, which informs the alarm service and then updates the
 * status line. StatusText builds that line from the open alarms and the last clock jump, so
 * whatever changes either of these must be followed by ShowStatus.
 */
#include "app/services/CHealthAlarmService.h"

#include <QStringList>

#include "app/services/CAlarmService.h"
#include "core/CMutex.h"
#include "leq/CLiveLog.h"

namespace quorvant {

namespace {

constexpr int kTickMs = 1000;

}  // namespace

CHealthAlarmService::CHealthAlarmService(CAlarmService& alarms, QWidget* view,
                                         const CHealthAlarms::Thresholds& thresholds)
    : m_alarms(alarms),
      m_health(thresholds, StationName(), [this](const HealthAlarm& alarm) { Tell(alarm); }),
      m_line(view, QStringLiteral("healthAlarms"), 1, QStringLiteral("QLabel { color: #c00000; }"))
{
    connect(&m_alarms, &CAlarmService::LiveLogRepainted, this, &CHealthAlarmService::FollowLiveLog);
    connect(&m_alarms, &CAlarmService::AlarmMailAttempted, this,
            [this](bool delivered, const QString& reason) {
                delivered ? MailSent() : MailFailed(reason.toStdString());
            });
    connect(&m_tick, &QTimer::timeout, this, &CHealthAlarmService::Tick);
    m_tick.start(kTickMs);
}

void CHealthAlarmService::SetFreeSpaceSource(CHealthAlarms::FreeSpaceSource source)
{
    m_health.SetFreeSpaceSource(std::move(source));
}

void CHealthAlarmService::SetClockSource(CHealthAlarms::ClockSource source)
{
    m_health.SetClockSource(std::move(source));
}

void CHealthAlarmService::OnHealthAlert(HealthAlert alert, const MonitorHealth&)
{
    m_health.OnHealthAlert(alert);
}

void CHealthAlarmService::MailFailed(const std::string& reason)
{
    m_health.MailFailed(reason);
}

void CHealthAlarmService::MailSent()
{
    m_health.MailSent();
}

void CHealthAlarmService::StatusMailsCounted(std::uint32_t sent)
{
    // Only a rise counts as a mail: 4 to 6 calls MailSent once, 6 to 0 does not, and the stored 0
    // lets the next 1 count again.
    const bool more = sent > m_statusMailsSent;
    m_statusMailsSent = sent;  // a reset of the counters starts again from 0
    if (more) {
        MailSent();
    }
}

void CHealthAlarmService::FollowLiveLog()
{
    const CLiveLog* log = m_alarms.LiveLog();
    if (log == nullptr) {
        return;
    }
    CMutexLocker lock(*log);
    m_health.Follow(*log);
}

void CHealthAlarmService::Tick()
{
    m_health.Tick();
    // The first test keeps the counter from going below 0. The line is redrawn only on the tick
    // that takes it from 1 to 0, when the jump's text has to go.
    if (m_clockJumpTicksLeft > 0 && --m_clockJumpTicksLeft == 0) {
        ShowStatus();
    }
}

// The device's and the log file's spells have the engine's status line already.
void CHealthAlarmService::Tell(const HealthAlarm& alarm)
{
    m_alarms.TellHealth(alarm);
    if (alarm.toldByEngine) {
        return;
    }
    const HealthNotice& notice = alarm.notice;
    switch (notice.kind) {
        case HealthChange::Kind::Opened:
            // One entry per subject: opening a subject again replaces its text, and closing one
            // that is not open changes nothing.
            m_open[notice.subject] = notice.text;
            break;
        case HealthChange::Kind::Closed:
            m_open.erase(notice.subject);
            break;
        case HealthChange::Kind::Occurred:
            m_clockJump = notice.text;
            // 600 s * 1000 / 1000 ms gives 600 ticks. A further jump replaces the text and starts
            // the count afresh.
            m_clockJumpTicksLeft = kClockJumpShownSeconds * 1000 / kTickMs;
            break;
    }
    ShowStatus();
}

QString CHealthAlarmService::StatusText() const
{
    QStringList alarms;
    // The map orders the alarms by subject, not by when they opened; a clock jump comes last.
    for (const auto& [subject, text] : m_open) {
        alarms << QString::fromStdString(text);
    }
    if (m_clockJumpTicksLeft > 0) {
        alarms << QString::fromStdString(m_clockJump);
    }
    return alarms.join(QStringLiteral("  |  "));
}

void CHealthAlarmService::ShowStatus()
{
    const QString text = StatusText();
    m_line.Show(text, text);
}

}  // namespace quorvant
