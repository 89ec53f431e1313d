#include "remote/CEngineRemoteSource.h"

#include "core/TextCodec.h"
#include "leq/CLiveLog.h"
#include "monitor/CMonitorEngine.h"

namespace quorvant::remote {

RemoteLive CEngineRemoteSource::Live() const
{
    RemoteLive live;
    live.readingCount = engine_.ReadingsProcessed();
    live.values = engine_.Displays().LastSplValues();
    // What is left of the performance's noise budget, while one runs and is not used up.
    const RemainingLeqValues& budget = engine_.Displays().LastBudget();
    if (budget.BudgetShown()) {
        live.budget = budget.remainingLeq;
    }
    const MonitorRunState& run = engine_.Run();
    live.deviceKnown = !run.deviceName.empty();
    live.deviceName = run.deviceName;
    live.deviceSerial = run.deviceSerial;
    live.deviceDescription = Cp1252ToUtf8(run.deviceDescription);
    if (alarms_) {
        live.alarms = alarms_();
    }
    CMutexLocker lock(log_);
    // A running log keeps the warning levels it started with; otherwise those of the next log.
    const LogInfoRecord& info = log_.IsLive() ? log_.LogInfo() : log_.CurrentInfo();
    live.leqWarning = info.leqWarningLevel;
    live.lmaxWarning = info.lmaxWarningLevel;
    live.peakWarning = info.peakWarningLevel;
    return live;
}

}  // namespace quorvant::remote
