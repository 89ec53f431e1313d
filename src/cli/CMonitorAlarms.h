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
#include "alerts/CLogAlarmFollower.h"
#include "cli/AlarmOptions.h"
#include "cli/MailOptions.h"
#include "limits/ClockJumpWatch.h"
#include "limits/DiskSpaceWatch.h"
#include "limits/MailFailureWatch.h"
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
    // Bytes free for the logs in a folder; none when it cannot be told.
    using FreeSpaceSource = std::function<std::optional<std::uint64_t>(const std::string& folder)>;
    // The wall clock and a forward-only one, in seconds.
    struct ClockReading {
        double wall = 0.0;
        double steady = 0.0;
    };
    using ClockSource = std::function<ClockReading()>;

    // With `mail` (the run's mail options, or null), alarm changes are mailed to its recipients.
    CMonitorAlarms(const AlarmOptions& options, const MailOptions* mail, std::ostream& err);
    ~CMonitorAlarms() override;

    // The real disk and clocks unless told otherwise (before Start).
    void SetFreeSpaceSource(FreeSpaceSource source) { m_freeSpace = std::move(source); }
    void SetClockSource(ClockSource source) { m_clock = std::move(source); }

    // Opens the alert queues and starts delivering what they hold. False with the reason.
    bool Start(std::string& error);
    // Takes the records the log gained since the last call.
    void Follow(const CLeqData& log);
    // Stops the delivery; what is not delivered stays queued for the next run.
    void Finish();

    void OnHealthAlert(HealthAlert alert, const MonitorHealth& health) override;
    // The status mails' attempts (from the notifier's thread); the alarm mails' own are followed
    // without being told.
    void MailFailed(const std::string& reason);
    void MailSent();
    // About once a second: the clock is compared, a spell of mail failures timed.
    void Tick();

    // The profile's rules whose alarm is open or that are over their warning level now.
    std::vector<RuleStanding> RaisedStandings() const { return m_follower.RaisedStandings(); }

private:
    void Announce(const AlarmNotice& notice);
    void Deliver(const std::string& webhookBody, const AlarmMailText& mail);
    void CheckDisk(const CLeqData& log);
    void TellProjections(const CLeqData& log);
    // Prints the change on stderr when `print`; `shownTime` is the moment it is dated with (now
    // unless given).
    void TellHealth(const char* subject, const HealthChange& change, bool print,
                    std::optional<std::int64_t> shownTime = std::nullopt,
                    std::optional<std::int64_t> expectedTime = std::nullopt);

    const AlarmOptions& m_options;
    const MailOptions* m_mail;
    std::ostream& m_err;
    CAlarmChannels m_channels;
    CLogAlarmFollower m_follower;
    // What a health alarm names of the log, kept for the senders' threads, which may raise one
    // while the next log begins.
    std::mutex m_logFactsLock;
    std::string m_logFile;
    bool m_swedish = false;
    FreeSpaceSource m_freeSpace;
    ClockSource m_clock;
    MailFailureWatch m_mailWatch;
    ClockJumpWatch m_clockWatch;
    DiskSpaceWatch m_diskWatch;
    std::string m_logPath;                 // of the log followed now
    std::uint64_t m_earlierLogsBytes = 0;  // of the run's finished log files
    std::uint64_t m_logBytes = 0;          // of the one followed now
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
