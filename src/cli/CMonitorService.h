#pragma once

#include <QObject>
#include <string>

#include "cli/CServiceNotifier.h"
#include "cli/CWatchedReadingTimer.h"
#include "monitor/MonitorHealth.h"

namespace quorvant::cli {

// The monitor under a service manager: ready once the log runs, its health as the status, and
// the watchdog pinged for as long as the reading loop ticks. A silent device is a state the
// status tells; only a monitor that no longer runs its loop stops the pings and gets restarted.
class CMonitorService : public IMonitorHealthObserver {
public:
    CMonitorService(const CWatchedReadingTimer& readingLoop, QObject& context);

    // READY=1, and the watchdog's pings from now on.
    void LogStarted(const std::string& path);
    void Stopping();
    void OnHealthAlert(HealthAlert alert, const MonitorHealth&) override;

private:
    void StartWatchdog();

    const CWatchedReadingTimer& readingLoop_;
    QObject& context_;
    CServiceNotifier notifier_;
    std::string logging_;
};

}  // namespace quorvant::cli
