#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <map>
#include <string>

#include "alerts/CHealthAlarms.h"
#include "app/services/CStatusBarLine.h"
#include "monitor/MonitorHealth.h"

class QWidget;

namespace quorvant {

class CAlarmService;
class CLeqData;

// The station's health alarms in the window, as the headless monitor raises them: the device
// silent, the log file not written, e-mails failing, the clock jumping, the disk filling up.
// Each change goes to the alarm list and the alarm channels through the alarm service; those
// the engine's own status line does not show (e-mail, clock, disk) get a status bar line of
// their own. Everything it is told arrives on the window's thread.
class CHealthAlarmService : public QObject, public IMonitorHealthObserver {
    Q_OBJECT

public:
    // How long the status bar names a clock jump, which has no end of its own.
    static constexpr int kClockJumpShownSeconds = 600;

    CHealthAlarmService(CAlarmService& alarms, QWidget* view,
                        const CHealthAlarms::Thresholds& thresholds = {});

    // The real disk and clocks unless told otherwise (for tests).
    void SetFreeSpaceSource(CHealthAlarms::FreeSpaceSource source);
    void SetClockSource(CHealthAlarms::ClockSource source);

    void OnHealthAlert(HealthAlert alert, const MonitorHealth& health) override;
    // A mail's attempt, the status mails' or the alarm mails'.
    void MailFailed(const std::string& reason);
    void MailSent();
    // The status mails' count of mails sent: one more is a mail that went through.
    void StatusMailsCounted(std::uint32_t sent);

    // The text of the status bar line; empty while all is well.
    QString StatusText() const;

private:
    void FollowLiveLog();
    void Tell(const HealthAlarm& alarm);
    void Tick();
    void ShowStatus();

    CAlarmService& m_alarms;
    CHealthAlarms m_health;
    CStatusBarLine m_line;
    QTimer m_tick;
    std::uint32_t m_statusMailsSent = 0;
    // The open alarms the line shows, by subject, with their text.
    std::map<std::string, std::string> m_open;
    std::string m_clockJump;       // the last jump's text
    int m_clockJumpTicksLeft = 0;  // while the line names it
};

}  // namespace quorvant
