#pragma once

#include <QObject>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "device/CDeviceTurns.h"
#include "device/IExchangeGuard.h"
#include "monitor/IDeviceReads.h"
#include "monitor/IMonitorDevice.h"

namespace quorvant {

// The engine's device reads on a thread of their own, with a client of their own: a slow or
// silent device then holds up neither the window nor the headless monitor's timers and signals.
// The worker takes turns with the engine's level poll (share Turns() with the main client), so
// the device never has two requests to answer at once, and every job has a time limit after
// which it gives up. Answers are handed to the thread that made the worker.
class CDeviceWorker : public IDeviceReads, private IExchangeGuard {
public:
    explicit CDeviceWorker(MonitorDeviceFactory makeDevice);
    ~CDeviceWorker() override;
    CDeviceWorker(const CDeviceWorker&) = delete;
    CDeviceWorker& operator=(const CDeviceWorker&) = delete;

    CDeviceTurns& Turns() { return turns_; }

    void ReadIdentity(std::uint32_t address,
                      std::function<void(const DeviceIdentity&)> done) override;
    void ReadFacts(std::function<void(const DeviceFacts&)> done) override;
    void ReadWeather(std::function<void(const WeatherValues&)> done) override;
    void ReadWeighting(std::function<void(int)> done) override;
    void ProbeDevice(std::uint32_t address, std::function<void(bool)> done) override;

private:
    using Clock = std::chrono::steady_clock;
    enum JobKind { kIdentityJob, kProbeJob, kFactsJob, kWeatherJob, kWeightingJob, kJobKinds };

    void Ask(JobKind kind);
    void Run();
    bool NextJob(JobKind& kind, std::uint32_t& address);
    void RunJob(JobKind kind, std::uint32_t address);
    bool EnsureClient(std::uint32_t address);
    template <class Result>
    void Deliver(std::function<void(const Result&)>& slot, Result result);

    bool BeginExchange() override;
    void EndExchange() override;

    MonitorDeviceFactory makeDevice_;
    CDeviceTurns turns_;

    // Shared with the thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::array<bool, kJobKinds> wanted_{};
    std::uint32_t address_ = 0;
    std::atomic<bool> stop_{false};

    // The thread's own.
    std::unique_ptr<IMonitorDevice> client_;
    std::uint32_t clientAddress_ = 0;
    Clock::time_point deadline_{};
    Clock::time_point exchangeStart_{};

    // The engine thread's own.
    std::function<void(const DeviceIdentity&)> identityDone_;
    std::function<void(const DeviceFacts&)> factsDone_;
    std::function<void(const WeatherValues&)> weatherDone_;
    std::function<void(const int&)> weightingDone_;
    std::function<void(const bool&)> probeDone_;
    QObject receiver_;

    std::thread thread_;
};

}  // namespace quorvant
