#include "device/CDeviceTurns.h"

namespace quorvant {

namespace {

// Once the worker has had the device this long since the last poll, a poll goes first.
constexpr auto kWorkerShare = std::chrono::milliseconds(1000);
// When no poll comes (reading stopped), the worker does not wait for one longer than this.
constexpr auto kLongestPollWait = std::chrono::milliseconds(1500);
constexpr auto kCheckEvery = std::chrono::milliseconds(100);

}  // namespace

bool CDeviceTurns::TryTakeForPoll()
{
    std::lock_guard lock(mutex_);
    if (workerBusy_ || pollBusy_) {
        return false;
    }
    pollBusy_ = true;
    return true;
}

void CDeviceTurns::TakeForEngine()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !workerBusy_ && !pollBusy_; });
    pollBusy_ = true;
}

void CDeviceTurns::EndPoll()
{
    {
        std::lock_guard lock(mutex_);
        pollBusy_ = false;
        pollOwed_ = false;
        workerTimeSincePoll_ = {};
    }
    changed_.notify_all();
}

bool CDeviceTurns::TakeForWorker(const std::function<bool()>& keepGoing)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!keepGoing()) {
            return false;
        }
        const bool pollWaited = !pollOwed_ || Clock::now() - owedSince_ >= kLongestPollWait;
        if (!pollBusy_ && pollWaited) {
            workerBusy_ = true;
            pollOwed_ = false;
            return true;
        }
        changed_.wait_for(lock, kCheckEvery);
    }
}

void CDeviceTurns::EndWorker(Clock::duration exchangeTook)
{
    {
        std::lock_guard lock(mutex_);
        workerBusy_ = false;
        workerTimeSincePoll_ += exchangeTook;
        if (workerTimeSincePoll_ >= kWorkerShare) {
            workerTimeSincePoll_ = {};
            pollOwed_ = true;
            owedSince_ = Clock::now();
        }
    }
    changed_.notify_all();
}

void CDeviceTurns::Wake()
{
    changed_.notify_all();
}

}  // namespace quorvant
