#include "cli/CMonitorAlarms.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "alerts/AlarmMessage.h"
#include "leq/CLeqData.h"
#include "limits/LimitRecord.h"

namespace quorvant::cli {

namespace {

std::string HostName()
{
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string("station");
}

}  // namespace

CMonitorAlarms::CMonitorAlarms(const AlarmOptions& options, std::ostream& err)
    : m_options(options), m_err(err), m_station(HostName())
{
}

CMonitorAlarms::~CMonitorAlarms()
{
    Finish();
}

bool CMonitorAlarms::Start(std::string& error)
{
    if (m_options.webhook.url.empty()) {
        return true;
    }
    if (!m_queue.Open(m_options.queueFolder, error)) {
        error = "the alert queue cannot be kept: " + error;
        return false;
    }
    std::ostream& err = m_err;
    m_sender = std::make_unique<CWebhookSender>(
        m_queue, m_options.webhook, [&err](const std::string& reason) {
            if (reason.empty()) {
                err << "quorvant-cli: webhook: alerts are delivered again" << std::endl;
            } else {
                err << "quorvant-cli: webhook: alerts wait in the queue: " << reason << std::endl;
            }
        });
    if (!m_sender->Start()) {
        error = "the webhook sender could not be started";
        return false;
    }
    return true;
}

void CMonitorAlarms::Finish()
{
    if (m_sender) {
        m_sender->Shutdown();
        if (const std::size_t left = m_queue.Size(); left > 0) {
            m_err << "quorvant-cli: webhook: " << left
                  << " alert(s) not delivered yet; they go out at the next run" << std::endl;
        }
        m_sender.reset();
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
    std::string error;
    if (m_sender && !m_sender->Raise(AlarmJson(notice), error)) {
        m_err << "quorvant-cli: webhook: " << error << std::endl;
    }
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
    std::string error;
    if (m_sender && !m_sender->Raise(HealthJson(notice), error)) {
        m_err << "quorvant-cli: webhook: " << error << std::endl;
    }
}

}  // namespace quorvant::cli
