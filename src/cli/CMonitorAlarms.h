#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "alerts/AlarmMail.h"
#include "alerts/CAlarmChannels.h"
#include "alerts/CHealthAlarms.h"
#include "alerts/CLogAlarmFollower.h"
#include "cli/AlarmOptions.h"
#include "cli/MailOptions.h"
#include "monitor/MonitorHealth.h"

namespace quorvant {
class CLeqData;
}

namespace quorvant::cli {

// The alarms of `monitor --profile` and `--webhook`: follows the live log's records through the
// profile, prints each alarm change on stderr and posts it to the webhook when there is one; the
// station's health alarms (device silent, log file not written, e-mails failing, the clock
// jumping, the disk filling up) are told on stderr and go to the channels too. Each new log (a
// restart into a numbered file) is watched afresh.
class CMonitorAlarms : public IMonitorHealthObserver {
public:
    using FreeSpaceSource = CHealthAlarms::FreeSpaceSource;
    using ClockReading = CHealthAlarms::ClockReading;
    using ClockSource = CHealthAlarms::ClockSource;

    // With `mail` (the run's mail options, or null), alarm changes are mailed to its recipients.
    CMonitorAlarms(const AlarmOptions& options, const MailOptions* mail, std::ostream& err);
    ~CMonitorAlarms() override;

    // The real disk and clocks unless told otherwise (before Start).
    void SetFreeSpaceSource(FreeSpaceSource source)
    {
        m_health.SetFreeSpaceSource(std::move(source));
    }
    void SetClockSource(ClockSource source) { m_health.SetClockSource(std::move(source)); }

    // Opens the alert queues and starts delivering what they hold. False with the reason.
    bool Start(std::string& error);
    // Takes the records the log gained since the last call.
    void Follow(const CLeqData& log);
    // Stops the delivery; what is not delivered stays queued for the next run.
    void Finish();

    void OnHealthAlert(HealthAlert alert, const MonitorHealth& health) override;
    // The status mails' attempts (from the notifier's thread); the alarm mails' own are followed
    // without being told.
    void MailFailed(const std::string& reason) { m_health.MailFailed(reason); }
    void MailSent() { m_health.MailSent(); }
    // About once a second: the clock is compared, a spell of mail failures timed.
    void Tick() { m_health.Tick(); }

    // The profile's rules whose alarm is open or that are over their warning level now.
    std::vector<RuleStanding> RaisedStandings() const { return m_follower.RaisedStandings(); }

private:
    void Announce(const AlarmNotice& notice);
    void Deliver(const std::string& webhookBody, const AlarmMailText& mail);
    void TellProjections(const CLeqData& log);
    // Prints the change on stderr unless the run has printed the engine's alert already.
    void TellHealth(const HealthAlarm& alarm);

    const AlarmOptions& m_options;
    const MailOptions* m_mail;
    std::ostream& m_err;
    CAlarmChannels m_channels;
    CLogAlarmFollower m_follower;
    CHealthAlarms m_health;
    std::string m_logPath;  // of the log followed now
    std::size_t m_recordsSeen = 0;
    // Per rule, the projection last told on stderr: its crossing (none: not heading for the
    // limit) and the moment it was told.
    struct ToldProjection {
        std::optional<std::int64_t> crossing;
        std::optional<std::int64_t> toldAt;
    };
    std::vector<ToldProjection> m_projections;
};

// Hands the status mails' outcomes, told on the notifier's thread, to the run's alarms while
// there are any: the notifier may outlast them.
class CMailOutcomeRelay {
public:
    void Attach(CMonitorAlarms* alarms);
    void Failed(const std::string& reason);
    // The notifier's count of mails sent: one more is a mail that went through.
    void Counted(std::uint32_t sent);

private:
    std::mutex m_lock;
    CMonitorAlarms* m_alarms = nullptr;
    std::uint32_t m_sent = 0;
};

}  // namespace quorvant::cli
