#include "cli/CMonitorAlarms.h"

#include <sys/statvfs.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "alerts/AlarmMessage.h"
#include "leq/CLeqData.h"

namespace quorvant::cli {

namespace {

// Says on stderr when a channel's delivery fails and when it works again.
CAlarmChannels::StateTeller StateTeller(std::ostream& err)
{
    return [&err](const char* channel, const std::string& reason) {
        if (reason.empty()) {
            err << "quorvant-cli: " << channel << ": alerts are delivered again" << std::endl;
        } else {
            err << "quorvant-cli: " << channel << ": alerts wait in the queue: " << reason
                << std::endl;
        }
    };
}

// What an unprivileged writer may still use of the disk holding `folder`.
std::optional<std::uint64_t> FreeBytes(const std::string& folder)
{
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

double SecondsOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The boot-time clock runs on through a suspend, so that waking up is not taken for a jump.
CMonitorAlarms::ClockReading SystemClocks()
{
    return {SecondsOf(CLOCK_REALTIME), SecondsOf(CLOCK_BOOTTIME)};
}

}  // namespace

CMonitorAlarms::CMonitorAlarms(const AlarmOptions& options, const MailOptions* mail,
                               std::ostream& err)
    : m_options(options),
      m_mail(mail),
      m_err(err),
      m_channels(StateTeller(err)),
      m_follower(options.profileName.empty() ? nullptr : &options.profile, options.reminderSeconds,
                 StationName()),
      m_freeSpace(FreeBytes),
      m_clock(SystemClocks),
      m_mailWatch(options.mailFailures),
      m_clockWatch(options.clockJumpSeconds),
      m_diskWatch(options.diskHours)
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
    const bool newLog = log.Path() != m_logPath;
    if (newLog) {
        m_earlierLogsBytes += m_logBytes;
        m_logBytes = 0;
        m_logPath = log.Path();
        m_projections.assign(m_options.profile.rules.size(), {});
    }
    const bool grew = newLog || log.RecordCount() != m_recordsSeen;
    m_recordsSeen = log.RecordCount();
    for (const AlarmNotice& notice : m_follower.Follow(log)) {
        Announce(notice);
    }
    {
        const std::lock_guard<std::mutex> guard(m_logFactsLock);
        m_logFile = m_follower.LogFile();
        m_swedish = m_follower.Swedish();
    }
    if (grew && log.RecordCount() > 0) {
        CheckDisk(log);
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
    const std::int64_t absoluteTime =
        static_cast<std::int64_t>(log.Header().startTime) + log.RecordTime(log.RecordCount() - 1);
    for (std::size_t rule = 0; rule < m_projections.size(); ++rule) {
        ToldProjection& told = m_projections[rule];
        const std::optional<LimitProjection> projection = limits->Evaluation().Projection(rule);
        std::optional<std::int64_t> crossing;
        if (projection) {
            crossing = absoluteTime + static_cast<std::int64_t>(std::ceil(projection->seconds));
        }
        const bool changed =
            crossing.has_value() != told.crossing.has_value() ||
            (crossing && std::llabs(*crossing - *told.crossing) >= kProjectionQuietSeconds);
        const bool quiet = told.toldAt && absoluteTime - *told.toldAt < kProjectionQuietSeconds;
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

void CMonitorAlarms::CheckDisk(const CLeqData& log)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(log.Path(), error);
    if (!error) {
        m_logBytes = size;
    }
    const std::filesystem::path folder = std::filesystem::path(log.Path()).parent_path();
    const std::optional<std::uint64_t> free = m_freeSpace(folder.empty() ? "." : folder.string());
    if (!free) {
        return;
    }
    if (const std::optional<HealthChange> change =
            m_diskWatch.Check(m_clock().steady, m_earlierLogsBytes + m_logBytes, *free)) {
        TellHealth("disk", *change, true);
    }
}

void CMonitorAlarms::MailFailed(const std::string& reason)
{
    if (const std::optional<HealthChange> change = m_mailWatch.Failed(m_clock().steady, reason)) {
        TellHealth("e-mail", *change, true);
    }
}

void CMonitorAlarms::MailSent()
{
    if (const std::optional<HealthChange> change = m_mailWatch.Sent()) {
        TellHealth("e-mail", *change, true);
    }
}

void CMonitorAlarms::Tick()
{
    const ClockReading now = m_clock();
    if (const std::optional<ClockJumpWatch::Jump> jump = m_clockWatch.Check(now.wall, now.steady)) {
        TellHealth("clock", jump->change, true, jump->shown, jump->expected);
    }
    if (const std::optional<HealthChange> change = m_mailWatch.Tick(now.steady)) {
        TellHealth("e-mail", *change, true);
    }
}

void CMonitorAlarms::TellHealth(const char* subject, const HealthChange& change, bool print,
                                std::optional<std::int64_t> shownTime,
                                std::optional<std::int64_t> expectedTime)
{
    HealthNotice notice;
    notice.station = m_follower.Station();
    bool swedish = false;
    {
        const std::lock_guard<std::mutex> guard(m_logFactsLock);
        notice.logFile = m_logFile;
        swedish = m_swedish;
    }
    notice.subject = subject;
    notice.kind = change.kind;
    notice.text = change.text;
    notice.absoluteTime = shownTime ? *shownTime : static_cast<std::int64_t>(std::time(nullptr));
    notice.expectedTime = expectedTime;
    if (print) {
        m_err << "quorvant-cli: " << HealthLine(notice) << std::endl;
    }
    Deliver(HealthJson(notice), HealthMailOf(notice, swedish));
}

// The health alerts that begin a spell open its alarm; those that end it close it. The engine's
// own alerts are printed by the run as they come.
void CMonitorAlarms::OnHealthAlert(HealthAlert alert, const MonitorHealth&)
{
    const bool logFile =
        alert == HealthAlert::LogWriteFailed || alert == HealthAlert::LogWriteRecovered;
    const bool closed =
        alert == HealthAlert::ReadingsBack || alert == HealthAlert::LogWriteRecovered;
    TellHealth(
        logFile ? "log file" : "device",
        {closed ? HealthChange::Kind::Closed : HealthChange::Kind::Opened, HealthAlertText(alert)},
        false);
}

void CMailOutcomeRelay::Attach(CMonitorAlarms* alarms)
{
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
    const bool more = sent > m_sent;
    m_sent = sent;  // a reset of the counters starts again from 0
    if (more && m_alarms != nullptr) {
        m_alarms->MailSent();
    }
}

}  // namespace quorvant::cli
