#include "device/CDeviceTurns.h"

namespace quorvant {

namespace {

constexpr auto kCheckEvery = std::chrono::milliseconds(100);

}  // namespace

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
    }
    changed_.notify_all();
}

bool CDeviceTurns::TakeForWorker(const std::function<bool()>& keepGoing)
{
    std::unique_lock lock(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    ++workersWaiting_;
    for (;;) {
        if (!keepGoing()) {
            --workersWaiting_;
            return false;
        }
        // Worker threads take turns with each other as well: one that just had the device lets
        // another that waits go first, so a long walk never starves a short request.
        const bool othersTurn = workersWaiting_ > 1 && lastWorker_ == self;
        if (!pollBusy_ && !workerBusy_ && !othersTurn) {
            workerBusy_ = true;
            lastWorker_ = self;
            --workersWaiting_;
            return true;
        }
        changed_.wait_for(lock, kCheckEvery);
    }
}

void CDeviceTurns::EndWorker(Clock::duration)
{
    {
        std::lock_guard lock(mutex_);
        workerBusy_ = false;
    }
    changed_.notify_all();
}

void CDeviceTurns::Wake()
{
    changed_.notify_all();
}

}  // namespace quorvant
