/*
 * Reads or sets the device's weighting through the context's device reads and carries each answer
 * into the run state and the view. An answer may arrive inside the call or later, so the work
 * after it sits in callbacks. These hold this object, and the periodic check also the measurement
 * state, so both must outlive a pending read.
 */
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
    // Cleared before the read, because an unanswered read sets it back to the full period.
    // Clearing it afterwards would undo that early retry when the answer comes at once.
    state.weightingCheckMs = 0;
    // Tells the callback whether it runs inside this call. If so, it reports through stopNow_;
    // once the flag is down, a late answer has to stop the log itself.
    checking_ = true;
    stopNow_ = false;
    context_.reads->ReadWeighting(
        [this, &state](int deviceCode) { OnDeviceWeighting(state, deviceCode); });
    checking_ = false;
    return std::exchange(stopNow_, false);
}

void CWeightingSupervisor::OnDeviceWeighting(MeasurementState& state, int deviceCode)
{
    // Tested again because the log may have ended, or its guideline changed, while the answer was
    // under way.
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
    // Handled at once rather than posted, so the stop goes ahead of requests already waiting.
    context_.queue.ProcessNow(Notification::Of(NotificationId::LogStopRequest));
}

void CWeightingSupervisor::AlignWithDevice(bool octaveLog, std::function<void(int)> then)
{
    const bool slave = context_.run.slaveMode;
    // Code 0 only reads the device, which is how slave mode adopts its weighting. The bands are
    // reset only in slave mode with an octave log.
    Align(slave ? 0 : DeviceWeightingOf(context_.run.weighting), slave && octaveLog,
          std::move(then));
}

void CWeightingSupervisor::AlignForLog(int guideline, std::function<void(int)> then)
{
    int wanted = 0;
    if (!context_.run.slaveMode) {
        // With the program on C, guideline 2 asks the device for A, while guideline 1 asks for C.
        // The program's own weighting changes only when the answer arrives.
        wanted =
            DeviceWeightingOf(GuidelineRequiresA(guideline) ? kWeightingA : context_.run.weighting);
    }
    Align(wanted, false, std::move(then));
}

void CWeightingSupervisor::Align(int wantedDeviceCode, bool resetBands,
                                 std::function<void(int)> then)
{
    context_.reads->AlignWeighting(wantedDeviceCode, resetBands,
                                   [this, then = std::move(then)](int deviceCode) {
                                       // Taken over before the continuation runs, so that it
                                       // already sees the new weighting in the run state.
                                       TakeDeviceWeighting(deviceCode);
                                       if (then) {
                                           then(deviceCode);
                                       }
                                   });
}

void CWeightingSupervisor::TakeDeviceWeighting(int deviceCode)
{
    // Without an answer the program keeps what it had: no read is no evidence.
    int measured = context_.run.weighting;
    if (ProgramWeightingOf(deviceCode, measured)) {
        context_.run.weighting = measured;
    }
    // Shown even without an answer, so the view matches the weighting the program kept.
    context_.ports.view.ShowWeighting(context_.run.weighting);
}

}  // namespace quorvant
