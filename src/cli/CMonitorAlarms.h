#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "alerts/CAlertQueue.h"
#include "alerts/CWebhookSender.h"
#include "cli/AlarmOptions.h"
#include "limits/CLiveLimits.h"

namespace quorvant {
class CLeqData;
}

namespace quorvant::cli {

// The limit alarms of `monitor --profile`: follows the live log's records through the profile,
// prints each alarm change on stderr and posts it to the webhook when there is one. Each new log
// (a restart into a numbered file) is watched afresh.
class CMonitorAlarms {
public:
    CMonitorAlarms(const AlarmOptions& options, std::ostream& err);
    ~CMonitorAlarms();

    // Opens the alert queue and starts delivering what it holds. False with the reason.
    bool Start(std::string& error);
    // Takes the records the log gained since the last call.
    void Follow(const CLeqData& log);
    // Stops the delivery; what is not delivered stays queued for the next run.
    void Finish();

private:
    void Restart(const CLeqData& log);
    void Announce(const CLeqData& log, std::size_t index, const AlarmEvent& event);

    const AlarmOptions& m_options;
    std::ostream& m_err;
    std::string m_station;
    CAlertQueue m_queue;
    std::unique_ptr<CWebhookSender> m_sender;
    std::unique_ptr<CLiveLimits> m_limits;
    std::string m_logPath;
    std::uint32_t m_logStart = 0;
    std::size_t m_seen = 0;
};

}  // namespace quorvant::cli
