#pragma once

#include <QObject>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "device/CDeviceTurns.h"
#include "device/IExchangeGuard.h"
#include "monitor/IDeviceReads.h"
#include "monitor/IMonitorDevice.h"

namespace quorvant {

// The engine's device reads on threads of their own, with clients of their own: a slow or
// silent device then holds up neither the window nor the headless monitor's timers and signals.
// The identity walk, which takes a minute on a slow device, has a lane of its own, so the short
// exchanges (probe, weighting, facts, weather) are answered beside it. The lanes take turns
// with each other and with the engine's level poll (share Turns() with the main client), so
// the device never has two requests to answer at once, and every job has a time limit after
// which it gives up. Answers are handed to the thread that made the worker.
class CDeviceWorker : public IDeviceReads {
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
    void AlignWeighting(int wantedDeviceCode, bool resetBands,
                        std::function<void(int)> done) override;
    void ProbeDevice(std::uint32_t address, std::function<void(bool)> done) override;

    // Receives, on the thread that made the worker, the error texts its client reports (a
    // failed session, a firmware too old): the worker's thread never shows anything itself.
    void SetErrorSink(std::function<void(const std::string&)> sink)
    {
        errorSink_ = std::move(sink);
    }

private:
    using Clock = std::chrono::steady_clock;
    enum JobKind {
        kIdentityJob,
        kProbeJob,
        kAlignJob,  // before the facts and the weather: a log start waits for it alone
        kFactsJob,
        kWeatherJob,
        kWeightingJob,
        kJobKinds
    };
    // One request as the thread takes it; `serial` tells whether a newer one of its kind came.
    struct Job {
        JobKind kind = kIdentityJob;
        std::uint64_t serial = 0;
        std::uint32_t address = 0;
        int wantedWeighting = 0;
        bool resetBands = false;
    };

    // A thread with a client of its own, for the job kinds firstKind..lastKind.
    struct Lane : IExchangeGuard {
        Lane(CDeviceWorker& worker, JobKind first, JobKind last)
            : owner(worker), firstKind(first), lastKind(last)
        {
        }
        bool BeginExchange() override { return owner.BeginExchange(*this); }
        void EndExchange() override { owner.EndExchange(*this); }

        CDeviceWorker& owner;
        const JobKind firstKind;
        const JobKind lastKind;
        // The lane thread's own.
        std::unique_ptr<IMonitorDevice> client;
        std::uint32_t clientAddress = 0;
        Clock::time_point deadline{};
        Clock::time_point exchangeStart{};
        std::thread thread;
    };

    void Ask(JobKind kind);
    void Run(Lane& lane);
    bool NextJob(const Lane& lane, Job& job);
    void RunJob(Lane& lane, const Job& job);
    bool EnsureClient(Lane& lane, std::uint32_t address);
    template <class Result>
    void Deliver(const Job& job, std::function<void(const Result&)>& slot, Result result);
    bool IsNewest(JobKind kind, std::uint64_t serial);
    void RelayError(const std::string& text);

    bool BeginExchange(Lane& lane);
    void EndExchange(Lane& lane);

    MonitorDeviceFactory makeDevice_;
    CDeviceTurns turns_;

    // Shared with the thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::array<bool, kJobKinds> wanted_{};
    std::array<std::uint64_t, kJobKinds> asked_{};
    std::uint32_t address_ = 0;
    int wantedWeighting_ = 0;
    bool resetBands_ = false;
    std::atomic<bool> stop_{false};

    // The engine thread's own.
    std::function<void(const DeviceIdentity&)> identityDone_;
    std::function<void(const DeviceFacts&)> factsDone_;
    std::function<void(const WeatherValues&)> weatherDone_;
    std::function<void(const int&)> weightingDone_;
    std::function<void(const bool&)> probeDone_;
    std::function<void(const int&)> alignDone_;
    std::function<void(const std::string&)> errorSink_;
    QObject receiver_;

    Lane identityLane_{*this, kIdentityJob, kIdentityJob};
    Lane shortLane_{*this, kProbeJob, kWeightingJob};
};

}  // namespace quorvant
