#pragma once

namespace quorvant {

struct MeasurementState;
struct MonitorContext;

// Keeps the device's frequency weighting and the program's in step: adopts or writes it when the
// measurement is reset, and while a guideline log that requires A-weighting runs, reads it once
// a minute and ends the log when it was changed at the device.
class CWeightingSupervisor {
public:
    static constexpr unsigned kCheckPeriodMs = 60000;

    explicit CWeightingSupervisor(MonitorContext& context) : context_(context) {}

    // True when the log must stop at once: the weighting was changed remotely (the error has
    // been shown and the new weighting taken over). When the device's answer comes later (a
    // background read), the stop is made then.
    bool CheckDuringLog(MeasurementState& state);
    // Slave mode adopts the device's weighting; master mode writes the program's to the device.
    void AlignWithDevice(bool octaveLog);

    static bool GuidelineRequiresA(int guideline);

private:
    void OnDeviceWeighting(MeasurementState& state, int deviceCode);

    MonitorContext& context_;
    bool checking_ = false;
    bool stopNow_ = false;
};

}  // namespace quorvant
