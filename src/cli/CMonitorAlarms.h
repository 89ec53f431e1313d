#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "alerts/AlarmMail.h"
#include "alerts/CAlarmChannels.h"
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
// station's health alarms (device silent, log file not written) go to the webhook too. Each new
// log (a restart into a numbered file) is watched afresh.
class CMonitorAlarms : public IMonitorHealthObserver {
public:
    // With `mail` (the run's mail options, or null), alarm changes are mailed to its recipients.
    CMonitorAlarms(const AlarmOptions& options, const MailOptions* mail, std::ostream& err);
    ~CMonitorAlarms() override;

    // Opens the alert queues and starts delivering what they hold. False with the reason.
    bool Start(std::string& error);
    // Takes the records the log gained since the last call.
    void Follow(const CLeqData& log);
    // Stops the delivery; what is not delivered stays queued for the next run.
    void Finish();

    void OnHealthAlert(HealthAlert alert, const MonitorHealth& health) override;

private:
    void Announce(const AlarmNotice& notice);
    void Deliver(const std::string& webhookBody, const AlarmMailText& mail);

    const AlarmOptions& m_options;
    const MailOptions* m_mail;
    std::ostream& m_err;
    CAlarmChannels m_channels;
    CLogAlarmFollower m_follower;
};

}  // namespace quorvant::cli
