#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvant {

// Lets the engine's own short synchronous requests (opening the session, a weighting or reset
// exchange) and a background worker's requests on the same device take turns: each waits for
// the other's request in flight to be answered. The live level poll is asynchronous and needs no
// turn.
class CDeviceTurns {
public:
    using Clock = std::chrono::steady_clock;

    // Waits until the worker's request in flight is answered. Ended with EndPoll.
    void TakeForEngine();
    void EndPoll();

    // Waits until the worker may talk to the device (no poll and no other worker thread has it);
    // false when `keepGoing` says to give up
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
    int workersWaiting_ = 0;
    std::thread::id lastWorker_{};
};

}  // namespace quorvant
