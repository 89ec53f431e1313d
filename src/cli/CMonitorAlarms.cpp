#include "cli/CMonitorAlarms.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "alerts/AlarmMessage.h"
#include "leq/CLeqData.h"
#include "leq/LogInfoRecord.h"
#include "limits/LimitRecord.h"

namespace quorvant::cli {

namespace {

std::string HostName()
{
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string("station");
}

}  // namespace

CMonitorAlarms::CMonitorAlarms(const AlarmOptions& options, const MailOptions* mail,
                               std::ostream& err)
    : m_options(options), m_mail(mail), m_err(err), m_station(HostName())
{
}

namespace {

// A listener that says on stderr when a channel's delivery fails and when it works again.
CAlertSender::StateListener StateTeller(std::ostream& err, const char* channel)
{
    return [&err, channel](const std::string& reason) {
        if (reason.empty()) {
            err << "quorvant-cli: " << channel << ": alerts are delivered again" << std::endl;
        } else {
            err << "quorvant-cli: " << channel << ": alerts wait in the queue: " << reason
                << std::endl;
        }
    };
}

}  // namespace

bool CMonitorAlarms::StartMail(std::string& error)
{
    if (m_mail == nullptr || !m_mail->given || m_options.profileName.empty()) {
        return true;
    }
    if (!m_mailQueue.Open(m_options.queueFolder + "/mail", error)) {
        error = "the alarm mail queue cannot be kept: " + error;
        return false;
    }
    m_mailSender = std::make_unique<CAlarmMailSender>(
        m_mailQueue, m_mail->record, m_mail->transport, StateTeller(m_err, "alarm mail"));
    if (!m_mailSender->Start()) {
        error = "the alarm mail sender could not be started";
        return false;
    }
    return true;
}

CMonitorAlarms::~CMonitorAlarms()
{
    Finish();
}

bool CMonitorAlarms::Start(std::string& error)
{
    if (m_options.webhook.url.empty()) {
        return StartMail(error);
    }
    if (!m_queue.Open(m_options.queueFolder, error)) {
        error = "the alert queue cannot be kept: " + error;
        return false;
    }
    m_sender =
        std::make_unique<CWebhookSender>(m_queue, m_options.webhook, StateTeller(m_err, "webhook"));
    if (!m_sender->Start()) {
        error = "the webhook sender could not be started";
        return false;
    }
    return StartMail(error);
}

namespace {

// Ends a channel's sender and says what it leaves for the next run.
template <class Sender>
void EndChannel(std::unique_ptr<Sender>& sender, const CAlertQueue& queue, const char* channel,
                std::ostream& err)
{
    if (!sender) {
        return;
    }
    sender->Shutdown();
    if (const std::size_t left = queue.Size(); left > 0) {
        err << "quorvant-cli: " << channel << ": " << left
            << " alert(s) not delivered yet; they go out at the next run" << std::endl;
    }
    sender.reset();
}

}  // namespace

void CMonitorAlarms::Finish()
{
    EndChannel(m_sender, m_queue, "webhook", m_err);
    EndChannel(m_mailSender, m_mailQueue, "alarm mail", m_err);
}

void CMonitorAlarms::Deliver(const std::string& webhookBody, const AlarmMailText& mail)
{
    std::string error;
    if (m_sender && !m_sender->Raise(webhookBody, error)) {
        m_err << "quorvant-cli: webhook: " << error << std::endl;
    }
    if (m_mailSender && !m_mailSender->Raise(AlarmMailJson(mail), error)) {
        m_err << "quorvant-cli: alarm mail: " << error << std::endl;
    }
}

void CMonitorAlarms::Restart(const CLeqData& log)
{
    if (!m_options.profileName.empty()) {
        m_limits = std::make_unique<CLiveLimits>(m_options.profile, LimitFactsOf(log.Header()),
                                                 m_options.reminderSeconds);
    }
    m_logPath = log.Path();
    m_logFile = std::filesystem::path(log.Path()).filename().string();
    m_swedish = log.CurrentInfo().guideline == kGuidelineSpInfo;
    m_logStart = log.Header().startTime;
    m_seen = 0;
}

void CMonitorAlarms::Follow(const CLeqData& log)
{
    if (m_logPath.empty() || log.Path() != m_logPath || log.Header().startTime != m_logStart ||
        log.RecordCount() < m_seen) {
        Restart(log);
    }
    if (!m_limits) {
        return;
    }
    for (; m_seen < log.RecordCount(); ++m_seen) {
        for (const AlarmEvent& event : m_limits->Add(LimitRecordOf(log, m_seen))) {
            Announce(log, m_seen, event);
        }
    }
}

void CMonitorAlarms::Announce(const CLeqData& log, std::size_t index, const AlarmEvent& event)
{
    AlarmNotice notice;
    notice.station = m_station;
    notice.profile = m_options.profile.name;
    notice.logFile = m_logFile;
    notice.absoluteTime = static_cast<std::int64_t>(log.Header().startTime) + log.RecordTime(index);
    notice.event = event;
    m_err << "quorvant-cli: " << AlarmLine(notice) << std::endl;
    Deliver(AlarmJson(notice), AlarmMailOf(notice, m_swedish));
}

}  // namespace quorvant::cli

namespace quorvant::cli {

// The health alerts that begin a spell open its alarm; those that end it close it.
void CMonitorAlarms::OnHealthAlert(HealthAlert alert, const MonitorHealth&)
{
    const bool logFile =
        alert == HealthAlert::LogWriteFailed || alert == HealthAlert::LogWriteRecovered;
    HealthNotice notice;
    notice.station = m_station;
    notice.logFile = m_logFile;
    notice.subject = logFile ? "log file" : "device";
    notice.opened = alert != HealthAlert::ReadingsBack && alert != HealthAlert::LogWriteRecovered;
    notice.text = HealthAlertText(alert);
    notice.absoluteTime = static_cast<std::int64_t>(std::time(nullptr));
    Deliver(HealthJson(notice), HealthMailOf(notice, m_swedish));
}

}  // namespace quorvant::cli
