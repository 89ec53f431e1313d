#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "monitor/CAcquisitionCycle.h"
#include "monitor/CLogScheduler.h"
#include "monitor/CLogSession.h"
#include "monitor/MonitorContext.h"

namespace quorvant {

// The engine behind the main view: the reading cycle, the log session control and the request
// queue that joins them. The desktop program's main view and the headless monitor own one each
// and forward to it; everything outside is reached through the ports.
class CMonitorEngine {
public:
    CMonitorEngine(MonitorPorts ports, SettingsRecord& settings);
    ~CMonitorEngine();
    CMonitorEngine(const CMonitorEngine&) = delete;
    CMonitorEngine& operator=(const CMonitorEngine&) = delete;

    // Requests the engine does not handle itself (hide the SPL window, e-mail settings returned,
    // clear the graph cursor panes) go here.
    void SetForeignRequestHandler(std::function<void(const Notification&)> handler);
    // Without an event loop (tests), requests wait until ProcessPendingRequests is called.
    void DrainRequestsOnEventLoop(bool on);

    void Post(const Notification& request) { context_.queue.Post(request); }
    void ProcessPendingRequests() { context_.queue.Drain(); }
    std::size_t PendingRequests() const { return context_.queue.Pending(); }

    void OnReadingTick(int timerId);

    bool StartReading() { return cycle_.StartReading(); }
    void StopReading() { cycle_.StopReading(); }
    bool PollDevice() { return cycle_.PollDevice(); }
    void ProcessReading(const LevelReading& reading, const OctaveBandSet* bands = nullptr);
    void ResetLeq() { cycle_.ResetLeq(); }
    void RestartClock() { cycle_.RestartClock(); }
    void ApplyCorrectionChange(double leqCorrection, double levelCorrection)
    {
        cycle_.ApplyCorrectionChange(leqCorrection, levelCorrection);
    }
    void ResetPeakHolds(bool force, bool alsoClearHistory)
    {
        cycle_.ResetPeakHolds(force, alsoClearHistory);
    }
    // Asks the device for its weather now and shows it in the weather window when it answers.
    void ShowWeatherNow();
    DeviceFacts GetDeviceFacts(bool refresh) { return cycle_.GetDeviceFacts(refresh); }
    void ForgetDeviceRecord(int slot) { cycle_.ForgetDeviceRecord(slot); }
    void TakeDeviceRecord(int slot, std::uint32_t address, const DeviceIdentity& record)
    {
        cycle_.TakeDeviceRecord(slot, address, record);
    }

    void StartStopLog(bool start, bool automatic, bool forced)
    {
        session_.StartStopLog(start, automatic, forced);
    }
    // True while a log start waits for the device's weighting before it creates the log.
    bool LogStartPending() const { return session_.StartPending(); }
    // True while reading waits for the device to answer its opening.
    bool OpeningDevice() const { return cycle_.OpeningDevice(); }
    bool ComposeLogFileName() { return session_.ComposeLogFileName(); }
    bool ConfirmQuit() { return session_.ConfirmQuit(); }
    // Finishes a running log with no question and no dialog (the program is being ended from
    // outside) and hands its mail to the sender.
    void EndLogForExit()
    {
        session_.EndForExit();
        ProcessPendingRequests();
    }

    bool Logging() const { return context_.run.logging; }
    int Weighting() const { return context_.run.weighting; }
    void SetWeighting(int code) { context_.run.weighting = code; }
    bool SlaveMode() const { return context_.run.slaveMode; }
    void SetSlaveMode(bool on) { context_.run.slaveMode = on; }
    bool WeatherSensors() const { return context_.run.weatherSensors; }
    const CMutex& MeasurementLock() const { return context_.measurementLock; }
    const MeasurementState& State() const { return cycle_.State(); }
    const CDisplayFeed& Displays() const { return cycle_.Displays(); }
    const MonitorRunState& Run() const { return context_.run; }
    // True while the device's identity (information, microphone facts) is still being read.
    bool DeviceIdentityPending() const { return context_.run.identityPending; }
    // Alerts when valid readings stop or return and when the log cannot be written.
    void AddHealthObserver(IMonitorHealthObserver* observer)
    {
        context_.health.AddObserver(observer);
    }
    void RemoveHealthObserver(IMonitorHealthObserver* observer)
    {
        context_.health.RemoveObserver(observer);
    }
    const MonitorHealth& Health() const { return context_.health.Health(); }
    std::uint64_t ReadingsProcessed() const { return cycle_.ReadingsProcessed(); }

private:
    void Handle(const Notification& request);
    void OnStartReadingRequest();
    bool StartLogAtStartup();
    void SetRemainingUserPeriod();

    MonitorContext context_;
    CAcquisitionCycle cycle_;
    CLogSession session_;
    CLogScheduler scheduler_;
    std::function<void(const Notification&)> foreignHandler_;
    QObject eventLoopContext_;
};

}  // namespace quorvant
