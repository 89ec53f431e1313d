#pragma once

#include <functional>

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
    // Either way the exchange runs on the device reads, and the weighting the program shows and
    // logs with becomes the one the device answers it measures with. `then` follows the answer
    // (at once on a direct client) with the device's code, -1 when it could not be read.
    void AlignWithDevice(bool octaveLog, std::function<void(int)> then = {});
    // The weighting a log with `guideline` is to measure with: A where the guideline requires
    // it, else the program's.
    void AlignForLog(int guideline, std::function<void(int)> then);

    static bool GuidelineRequiresA(int guideline);

private:
    void OnDeviceWeighting(MeasurementState& state, int deviceCode);
    void Align(int wantedDeviceCode, bool resetBands, std::function<void(int)> then);
    void TakeDeviceWeighting(int deviceCode);

    MonitorContext& context_;
    bool checking_ = false;
    bool stopNow_ = false;
};

}  // namespace quorvant
