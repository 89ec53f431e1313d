#include "cli/CMonitorAlarms.h"

#include <ctime>

#include "alerts/AlarmMessage.h"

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

}  // namespace

CMonitorAlarms::CMonitorAlarms(const AlarmOptions& options, const MailOptions* mail,
                               std::ostream& err)
    : m_options(options),
      m_mail(mail),
      m_err(err),
      m_channels(StateTeller(err)),
      m_follower(options.profileName.empty() ? nullptr : &options.profile, options.reminderSeconds,
                 StationName())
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
    for (const AlarmNotice& notice : m_follower.Follow(log)) {
        Announce(notice);
    }
}

void CMonitorAlarms::Announce(const AlarmNotice& notice)
{
    m_err << "quorvant-cli: " << AlarmLine(notice) << std::endl;
    Deliver(AlarmJson(notice), AlarmMailOf(notice, m_follower.Swedish()));
}

// The health alerts that begin a spell open its alarm; those that end it close it.
void CMonitorAlarms::OnHealthAlert(HealthAlert alert, const MonitorHealth&)
{
    const bool logFile =
        alert == HealthAlert::LogWriteFailed || alert == HealthAlert::LogWriteRecovered;
    HealthNotice notice;
    notice.station = m_follower.Station();
    notice.logFile = m_follower.LogFile();
    notice.subject = logFile ? "log file" : "device";
    notice.opened = alert != HealthAlert::ReadingsBack && alert != HealthAlert::LogWriteRecovered;
    notice.text = HealthAlertText(alert);
    notice.absoluteTime = static_cast<std::int64_t>(std::time(nullptr));
    Deliver(HealthJson(notice), HealthMailOf(notice, m_follower.Swedish()));
}

}  // namespace quorvant::cli
