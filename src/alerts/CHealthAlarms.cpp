/*
 * Feeds mail attempts, clock readings and disk use to one watch each, and turns every change a
 * watch reports into an alarm. Follow drives the disk watch, Tick the clock watch, and the mail
 * watch hears from Tick as well as from each attempt; the engine's alerts come in ready-made
 * through OnHealthAlert. All of them end in Tell, which calls the teller on the caller's own
 * thread. Spells and growth are timed on the steady clock, so setting the wall clock does not
 * distort them.
 */
#include "alerts/CHealthAlarms.h"

#include <sys/statvfs.h>

#include <ctime>
#include <filesystem>

#include "leq/CLeqData.h"
#include "leq/LogInfoRecord.h"

namespace quorvant {

namespace {

// What an unprivileged writer may still use of the disk holding `folder`.
std::optional<std::uint64_t> FreeBytes(const std::string& folder)
{
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) != 0) {
        return std::nullopt;
    }
    // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 make 4096000 bytes. The cast
    // comes first so that the product is worked out in 64 bits.
    return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

double SecondsOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

CHealthAlarms::ClockReading CHealthAlarms::SystemClocks()
{
    return {SecondsOf(CLOCK_REALTIME), SecondsOf(CLOCK_BOOTTIME)};
}

CHealthAlarms::CHealthAlarms(const Thresholds& thresholds, std::string station, Teller teller)
    : m_station(std::move(station)),
      m_teller(std::move(teller)),
      m_freeSpace(FreeBytes),
      m_clock(SystemClocks),
      m_mailWatch(thresholds.mail),
      m_clockWatch(thresholds.clockJumpSeconds),
      m_diskWatch(thresholds.diskHours)
{
}

void CHealthAlarms::Follow(const CLeqData& log)
{
    // The start time is compared too, because a new log may begin under the same path.
    const bool newLog = log.Path() != m_logPath || log.Header().startTime != m_logStart;
    if (newLog) {
        // The finished log's last known size joins the total before the new one is measured, so
        // the sum given to the disk watch does not fall back when a log changes: 300 bytes
        // finished and 20 in the new log count as 320.
        m_earlierLogsBytes += m_logBytes;
        m_logBytes = 0;
        m_logPath = log.Path();
        m_logStart = log.Header().startTime;
        // Guards the two fields that Tell reads, perhaps on another thread; the other log fields
        // are used by Follow alone.
        const std::lock_guard<std::mutex> guard(m_logFactsLock);
        m_logFile = std::filesystem::path(log.Path()).filename().string();
        m_swedish = log.CurrentInfo().guideline == kGuidelineSpInfo;
    }
    const bool grew = newLog || log.RecordCount() != m_recordsSeen;
    m_recordsSeen = log.RecordCount();
    if (!grew || log.RecordCount() == 0) {
        return;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(log.Path(), error);
    // When the size cannot be read, the last known one stands.
    if (!error) {
        m_logBytes = size;
    }
    const std::filesystem::path folder = std::filesystem::path(log.Path()).parent_path();
    // A log path without a folder part lies in the current folder, which statvfs needs spelled
    // out.
    const std::optional<std::uint64_t> free = m_freeSpace(folder.empty() ? "." : folder.string());
    if (!free) {
        return;
    }
    if (const std::optional<HealthChange> change =
            m_diskWatch.Check(m_clock().steady, m_earlierLogsBytes + m_logBytes, *free)) {
        Tell("disk", *change, false);
    }
}

void CHealthAlarms::MailFailed(const std::string& reason)
{
    if (const std::optional<HealthChange> change = m_mailWatch.Failed(m_clock().steady, reason)) {
        Tell("e-mail", *change, false);
    }
}

void CHealthAlarms::MailSent()
{
    if (const std::optional<HealthChange> change = m_mailWatch.Sent()) {
        Tell("e-mail", *change, false);
    }
}

void CHealthAlarms::Tick()
{
    // One reading serves both watches, so they judge the same moment.
    const ClockReading now = m_clock();
    if (const std::optional<ClockJumpWatch::Jump> jump = m_clockWatch.Check(now.wall, now.steady)) {
        Tell("clock", jump->change, false, jump->shown, jump->expected);
    }
    if (const std::optional<HealthChange> change = m_mailWatch.Tick(now.steady)) {
        Tell("e-mail", *change, false);
    }
}

// The health alerts that begin a spell open its alarm; those that end it close it.
void CHealthAlarms::OnHealthAlert(HealthAlert alert)
{
    // An alert that is not named in these two tests counts as the device's and as an opening:
    // LogWriteRecovered closes "log file", ReadingsBack closes "device".
    const bool logFile =
        alert == HealthAlert::LogWriteFailed || alert == HealthAlert::LogWriteRecovered;
    const bool closed =
        alert == HealthAlert::ReadingsBack || alert == HealthAlert::LogWriteRecovered;
    Tell(logFile ? "log file" : "device",
         {closed ? HealthChange::Kind::Closed : HealthChange::Kind::Opened, HealthAlertText(alert)},
         true);
}

void CHealthAlarms::Tell(const char* subject, const HealthChange& change, bool toldByEngine,
                         std::optional<std::int64_t> shownTime,
                         std::optional<std::int64_t> expectedTime)
{
    HealthAlarm alarm;
    alarm.toldByEngine = toldByEngine;
    HealthNotice& notice = alarm.notice;
    notice.station = m_station;
    {
        // Held just for the copying and released before the teller runs, so a slow teller does not
        // hold up Follow.
        const std::lock_guard<std::mutex> guard(m_logFactsLock);
        notice.logFile = m_logFile;
        alarm.swedish = m_swedish;
    }
    notice.subject = subject;
    notice.kind = change.kind;
    notice.text = change.text;
    // A clock jump brings its own time; the other alarms are stamped with the system time,
    // whatever clock source was set.
    notice.absoluteTime = shownTime ? *shownTime : static_cast<std::int64_t>(std::time(nullptr));
    notice.expectedTime = expectedTime;
    m_teller(alarm);
}

}  // namespace quorvant
