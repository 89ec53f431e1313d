#include "monitor/CWeightingSupervisor.h"

#include <utility>

#include "core/IMessageSink.h"
#include "leq/LiveLogTypes.h"
#include "monitor/IMonitorView.h"
#include "monitor/MeasurementState.h"
#include "monitor/MonitorContext.h"
#include "monitor/WeightingCodes.h"

namespace quorvant {

namespace {

std::string RemoteChangeMessage(const char* newWeighting)
{
    return std::string("The weighting choice has been remotely changed from A to ") + newWeighting +
           "!\n\nThe chosen guideline require A weigthing, the logging will now terminate.";
}

}  // namespace

bool CWeightingSupervisor::GuidelineRequiresA(int guideline)
{
    // 4 is not offered by the log information page, but a log carrying it is watched all the same.
    return guideline == 2 || guideline == 3 || guideline == 4;
}

bool CWeightingSupervisor::CheckDuringLog(MeasurementState& state)
{
    if (!context_.run.logging || state.weightingCheckMs < kCheckPeriodMs ||
        !GuidelineRequiresA(context_.ports.liveLog.CurrentGuideline())) {
        return false;
    }
    state.weightingCheckMs = 0;
    checking_ = true;
    stopNow_ = false;
    context_.reads->ReadWeighting(
        [this, &state](int deviceCode) { OnDeviceWeighting(state, deviceCode); });
    checking_ = false;
    return std::exchange(stopNow_, false);
}

void CWeightingSupervisor::OnDeviceWeighting(MeasurementState& state, int deviceCode)
{
    if (!context_.run.logging || deviceCode == kDeviceWeightingA ||
        !GuidelineRequiresA(context_.ports.liveLog.CurrentGuideline())) {
        return;
    }
    int changed = kWeightingA;
    if (!ProgramWeightingOf(deviceCode, changed)) {
        // No answer is no evidence: look again at the very next reading.
        state.weightingCheckMs = kCheckPeriodMs;
        return;
    }
    context_.run.weighting = changed;
    context_.ports.view.ShowWeighting(changed);
    context_.ports.messages.ShowError(RemoteChangeMessage(changed == kWeightingC ? "C" : "Z"));
    if (checking_) {
        stopNow_ = true;  // inside the reading: the cycle stops the log and ends the reading
        return;
    }
    context_.queue.ProcessNow(Notification::Of(NotificationId::LogStopRequest));
}

void CWeightingSupervisor::AlignWithDevice(bool octaveLog)
{
    IMonitorDevice& device = context_.ports.device;
    if (context_.run.slaveMode) {
        int adopted = context_.run.weighting;
        if (ProgramWeightingOf(device.ReadWeighting(false), adopted)) {
            context_.run.weighting = adopted;
        }
        context_.ports.view.ShowWeighting(context_.run.weighting);
        if (octaveLog) {
            device.ResetMeasurements(true);
        }
        return;
    }
    const int wanted = DeviceWeightingOf(context_.run.weighting);
    const int current = device.ReadWeighting(true);
    if (current != wanted) {
        device.WriteWeighting(wanted);
    }
}

}  // namespace quorvant
