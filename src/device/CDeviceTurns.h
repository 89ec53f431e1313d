#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace quorvant {

// Lets the live level poll and a background worker share one device without ever having two
// requests out at the same time: a device that answers one request at a time would otherwise
// let the second one time out, and the retries would pile up behind it.
//
// The poll (user-interface thread) never waits: it takes the device when it is free and skips
// its tick otherwise. The worker waits for its turn, and once it has had the device for a while
// since the last poll it lets one poll go first, so readings keep coming while it works through
// a slow device.
class CDeviceTurns {
public:
    using Clock = std::chrono::steady_clock;

    bool TryTakeForPoll();
    // For the engine's own short synchronous requests (opening the session): waits until the
    // worker's request in flight is answered. Ended with EndPoll.
    void TakeForEngine();
    void EndPoll();

    // Waits until the worker may talk to the device; false when `keepGoing` says to give up
    // (checked several times a second).
    bool TakeForWorker(const std::function<bool()>& keepGoing);
    void EndWorker(Clock::duration exchangeTook);
    // Wakes a waiting worker so that it checks `keepGoing` at once.
    void Wake();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool pollBusy_ = false;
    bool workerBusy_ = false;
    bool pollOwed_ = false;
    Clock::time_point owedSince_{};
    Clock::duration workerTimeSincePoll_{};
};

}  // namespace quorvant
