#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "device/CKestrelLevelPoll.h"
#include "device/LevelReading.h"
#include "device/OctaveBandSet.h"
#include "leq/LiveLogTypes.h"
#include "monitor/CDisplayFeed.h"
#include "monitor/CIntervalCloser.h"
#include "monitor/CWeightingSupervisor.h"
#include "monitor/DeviceIdentity.h"
#include "monitor/MeasurementState.h"

namespace quorvant {

struct MonitorContext;
class IMonitorDevice;

// The reading cycle: polls the device at the reading rate, keeps the live measurement state,
// closes log intervals and feeds the displays. Log starts and stops it asks for are queued, so
// none happens while a reading is being processed (except the stop on a remote weighting
// change).
class CAcquisitionCycle {
public:
    explicit CAcquisitionCycle(MonitorContext& context);

    // Receives the reading timer's ticks.
    void SetTickHandler(std::function<void(int)> handler) { tickHandler_ = std::move(handler); }

    bool StartReading();
    // The same without waiting on this thread: the device is asked off it first, and reading
    // starts once it has answered as a supported Kestrel; a device that does not answer gets
    // the wait of WaitForDevice. Meanwhile the view is told what is awaited.
    void StartReadingInBackground();
    bool OpeningDevice() const { return openPending_; }
    void StopReading();
    // Reading was asked for but the device did not answer: the user is told, the reading timer
    // runs anyway (the scheduler and the health watch live on it) and the device is asked again
    // now and then, off this thread, until it answers and reading starts for real.
    bool WaitForDevice();
    bool WaitingForDevice() const { return waitingForDevice_; }
    void RetrySilentDevice();
    bool DeviceConfigured() const;
    // Starts one device poll; its reading is processed when it arrives. False when there is no
    // session, or the previous poll is still waiting for a silent device (the tick is skipped).
    bool PollDevice();
    void ProcessReading(const LevelReading& reading, const OctaveBandSet* bands = nullptr);
    void ResetLeq();
    void RestartClock();
    // Brings the device to the weighting a log with `guideline` measures with (see
    // CWeightingSupervisor::AlignForLog); `then` follows the answer.
    void AlignWeightingForLog(int guideline, std::function<void(int)> then)
    {
        supervisor_.AlignForLog(guideline, std::move(then));
    }
    void ApplyCorrectionChange(double newLeqCorrection, double newLevelCorrection);
    void ResetPeakHolds(bool force, bool alsoClearHistory);
    DeviceFacts GetDeviceFacts(bool refresh);
    // The device record of `slot` is stale (another device, a new calibration): it is cleared
    // and read again, off this thread, at the next start of reading.
    void ForgetDeviceRecord(int slot);
    // The same with a record the caller has just read from the device at `address` itself.
    void TakeDeviceRecord(int slot, std::uint32_t address, const DeviceIdentity& record);

    bool OctaveLogRunning() const;
    const MeasurementState& State() const { return state_; }
    const CDisplayFeed& Displays() const { return feed_; }
    std::uint64_t ReadingsProcessed() const { return readingsProcessed_; }

private:
    bool StartTimer();
    bool StartReadingOn(std::uint32_t address, bool checkedElsewhere);
    bool OpenDevice(std::uint32_t address, bool checkedElsewhere);
    bool AnsweredRecently(std::uint32_t address) const;
    // The device's identity is read once per device (again after a device record refresh),
    // beside the reading: a walk of a slow device takes long.
    void RequestDeviceIdentity(std::uint32_t address);
    void OnDeviceIdentity(std::uint32_t address, std::uint64_t generation,
                          const DeviceIdentity& identity);
    void TakeDeviceIdentity(const DeviceIdentity& identity, bool firstTime);
    void OnPollDone(const LevelPollResult& result);
    bool IsInvalid(const LevelReading& reading) const;
    void AdvanceTime();
    void CheckLogTiming(std::uint32_t seconds);
    void CheckPeriodicMail(std::uint32_t seconds);
    void StoreReading(const LevelReading& reading, const OctaveBandSet* bands);
    void CheckThresholdStart(double slowLevel);

    MonitorContext& context_;
    MeasurementState state_;
    CIntervalCloser closer_;
    CDisplayFeed feed_;
    CWeightingSupervisor supervisor_;
    std::uint64_t readingsProcessed_ = 0;
    std::optional<DeviceIdentity> identity_;
    std::uint32_t identityAddress_ = 0;
    std::uint64_t identityGeneration_ = 0;  // moves on when the record is forgotten
    std::function<void(int)> tickHandler_;
    bool waitingForDevice_ = false;
    bool probePending_ = false;
    bool openPending_ = false;
    std::uint32_t lastAnswerMs_ = 0;
    std::uint32_t lastAnswerAddress_ = 0;  // none yet
    std::uint64_t openAttempt_ = 0;  // a stop or a newer start makes an answer on its way stale
    std::uint32_t lastProbeMs_ = 0;
};

}  // namespace quorvant
