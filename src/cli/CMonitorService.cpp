#include "cli/CMonitorService.h"

#include <QTimer>

namespace quorvant::cli {

CMonitorService::CMonitorService(const CWatchedReadingTimer& readingLoop, QObject& context)
    : readingLoop_(readingLoop), context_(context)
{
}

void CMonitorService::LogStarted(const std::string& path)
{
    logging_ = "Logging to " + path;
    notifier_.Ready(logging_);
    StartWatchdog();
}

void CMonitorService::Stopping()
{
    notifier_.Stopping("Finishing the log");
}

void CMonitorService::OnHealthAlert(HealthAlert alert, const MonitorHealth&)
{
    // Before the log runs (a device that does not answer at start) the alert is all there is.
    const bool recovered =
        alert == HealthAlert::ReadingsBack || alert == HealthAlert::LogWriteRecovered;
    if (logging_.empty()) {
        notifier_.Status(HealthAlertText(alert));
    } else {
        notifier_.Status(recovered ? logging_ : logging_ + ". " + HealthAlertText(alert));
    }
}

// Pings four times per interval, so that a late timer on a loaded machine is no restart. The
// reading loop may be quiet for one interval before the pings stop.
void CMonitorService::StartWatchdog()
{
    const std::chrono::microseconds interval = notifier_.WatchdogInterval();
    if (interval.count() == 0) {
        return;
    }
    auto* pinger = new QTimer(&context_);
    QObject::connect(pinger, &QTimer::timeout, &context_, [this, interval] {
        if (readingLoop_.AliveAt(CWatchedReadingTimer::Clock::now(), interval)) {
            notifier_.Ping();
        }
    });
    pinger->start(std::chrono::duration_cast<std::chrono::milliseconds>(interval / 4));
    notifier_.Ping();
}

}  // namespace quorvant::cli
