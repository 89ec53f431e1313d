/*
 * Turns a growing log into alarm messages on the error stream and the delivery channels. Follow
 * shows the log to the profile follower and the health alarms; their changes come out through
 * Announce and TellHealth, which end in Deliver. Projections are printed but not delivered.
 * CMailOutcomeRelay brings in mail results from another thread under its own lock.
 */
#include "cli/CMonitorAlarms.h"

#include <cmath>
#include <cstdlib>

#include "alerts/AlarmMessage.h"
#include "leq/CLeqData.h"

namespace quorvant::cli {

namespace {

// Says on stderr when a channel's delivery fails and when it works again.
CAlarmChannels::StateTeller StateTeller(std::ostream& err)
{
    // The stream is captured by reference, so it must outlive the channels. An empty reason means
    // recovery.
    return [&err](const char* channel, const std::string& reason) {
        if (reason.empty()) {
            err << "quorvant-cli: " << channel << ": alerts are delivered again" << std::endl;
        } else {
            err << "quorvant-cli: " << channel << ": alerts wait in the queue: " << reason
                << std::endl;
        }
    };
}

}  // namespace

// Options, mail and stream are not copied and must outlive this object. m_follower has to be
// declared before m_health, whose construction asks it for the station.
CMonitorAlarms::CMonitorAlarms(const AlarmOptions& options, const MailOptions* mail,
                               std::ostream& err)
    : m_options(options),
      m_mail(mail),
      m_err(err),
      m_channels(StateTeller(err)),
      m_follower(options.profileName.empty() ? nullptr : &options.profile, options.reminderSeconds,
                 StationName()),
      m_health(options.health, m_follower.Station(),
               [this](const HealthAlarm& alarm) { TellHealth(alarm); })
{
}

CMonitorAlarms::~CMonitorAlarms()
{
    Finish();
}

bool CMonitorAlarms::Start(std::string& error)
{
    // Alarm mails only with a profile: health alarms alone do not go to the status recipients.
    AlarmMailChannel mail;
    const bool mailWanted = m_mail != nullptr && m_mail->given && !m_options.profileName.empty();
    if (mailWanted) {
        mail = {m_mail->record, m_mail->transport};
    }
    // The quiet hours and the attempt teller are set first, because Start begins delivering what
    // the queues already hold.
    m_channels.SetQuietPlan(m_options.quiet);
    m_channels.SetMailAttemptTeller([this](bool delivered, const std::string& reason) {
        delivered ? MailSent() : MailFailed(reason);
    });
    return m_channels.Start(m_options.webhook, mailWanted ? &mail : nullptr, m_options.queueFolder,
                            error);
}

void CMonitorAlarms::Finish()
{
    m_channels.Finish([this](const char* channel, std::size_t left) {
        m_err << "quorvant-cli: " << channel << ": " << left
              << " alert(s) not delivered yet; they go out at the next run" << std::endl;
    });
}

void CMonitorAlarms::Deliver(const std::string& webhookBody, const AlarmMailText& mail)
{
    std::string error;
    if (!m_channels.Deliver(webhookBody, mail, error)) {
        m_err << "quorvant-cli: " << error << std::endl;
    }
}

void CMonitorAlarms::Follow(const CLeqData& log)
{
    // A new path means a new log: what was told about the old one is dropped, leaving one empty
    // entry per rule.
    const bool newLog = log.Path() != m_logPath;
    if (newLog) {
        m_logPath = log.Path();
        m_projections.assign(m_options.profile.rules.size(), {});
    }
    const bool grew = newLog || log.RecordCount() != m_recordsSeen;
    m_recordsSeen = log.RecordCount();
    for (const AlarmNotice& notice : m_follower.Follow(log)) {
        Announce(notice);
    }
    m_health.Follow(log);
    // Comes after m_follower.Follow, since the projections are read from the limits it holds. The
    // count check also keeps RecordCount() - 1 from wrapping on an empty log.
    if (grew && log.RecordCount() > 0) {
        TellProjections(log);
    }
}

void CMonitorAlarms::Announce(const AlarmNotice& notice)
{
    m_err << "quorvant-cli: " << AlarmLine(notice) << std::endl;
    Deliver(AlarmJson(notice), AlarmMailOf(notice, m_follower.Swedish()));
}

namespace {

// A projection follows a single record's level and may come and go with it: one line a minute
// per rule at most, and only when it changed by as much.
constexpr std::int64_t kProjectionQuietSeconds = 60;

}  // namespace

// The monitor follows the log record by record, so the projection after the last record is the
// one of every record.
void CMonitorAlarms::TellProjections(const CLeqData& log)
{
    const CLiveLimits* limits = m_follower.Limits();
    if (limits == nullptr) {
        return;
    }
    // Record times count from the log's start; absolute times let crossings found at different
    // records be compared.
    const std::int64_t absoluteTime =
        static_cast<std::int64_t>(log.Header().startTime) + log.RecordTime(log.RecordCount() - 1);
    for (std::size_t rule = 0; rule < m_projections.size(); ++rule) {
        ToldProjection& told = m_projections[rule];
        const std::optional<LimitProjection> projection = limits->Evaluation().Projection(rule);
        std::optional<std::int64_t> crossing;
        if (projection) {
            // Rounded up to whole seconds: at 1000 with 12.3 seconds to go, the crossing is 1013.
            crossing = absoluteTime + static_cast<std::int64_t>(std::ceil(projection->seconds));
        }
        // Compared with the crossing last told, not the last computed, so slow drift adds up:
        // after 1013 was told, 1072 is no change but 1073 is one.
        const bool changed =
            crossing.has_value() != told.crossing.has_value() ||
            (crossing && std::llabs(*crossing - *told.crossing) >= kProjectionQuietSeconds);
        const bool quiet = told.toldAt && absoluteTime - *told.toldAt < kProjectionQuietSeconds;
        // A projection that is gone while the alarm is open is not reported as withdrawn. A
        // skipped rule keeps its told entry, so a change held back by the quiet minute is told
        // later if it still stands.
        if (!changed || quiet || (!projection && limits->AlarmOpen(rule))) {
            continue;
        }
        const std::string& name = m_options.profile.rules[rule].name;
        m_err << "quorvant-cli: projection: "
              << (projection ? ProjectionText(name, *projection) + ", at " +
                                   UtcText(*crossing, "%Y-%m-%dT%H:%M:%SZ")
                             : name + " no longer heads for its limit")
              << std::endl;
        told = {crossing, absoluteTime};
    }
}

void CMonitorAlarms::TellHealth(const HealthAlarm& alarm)
{
    if (!alarm.toldByEngine) {
        m_err << "quorvant-cli: " << HealthLine(alarm.notice) << std::endl;
    }
    Deliver(HealthJson(alarm.notice), HealthMailOf(alarm.notice, alarm.swedish));
}

// The engine's own alerts are printed by the run as they come.
void CMonitorAlarms::OnHealthAlert(HealthAlert alert, const MonitorHealth&)
{
    m_health.OnHealthAlert(alert);
}

void CMailOutcomeRelay::Attach(CMonitorAlarms* alarms)
{
    // The relay calls the alarms under this same lock, so once Attach(nullptr) returns no call
    // through it is still running in the old object.
    const std::lock_guard<std::mutex> guard(m_lock);
    m_alarms = alarms;
}

void CMailOutcomeRelay::Failed(const std::string& reason)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_alarms != nullptr) {
        m_alarms->MailFailed(reason);
    }
}

void CMailOutcomeRelay::Counted(std::uint32_t sent)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // Going from 2 to 5 gives one MailSent, from 5 to 0 none. The count is kept even with no
    // alarms attached, so earlier mails are not told later.
    const bool more = sent > m_sent;
    m_sent = sent;  // a reset of the counters starts again from 0
    if (more && m_alarms != nullptr) {
        m_alarms->MailSent();
    }
}

}  // namespace quorvant::cli
