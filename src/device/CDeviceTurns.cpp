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
    for (;;) {
        if (!keepGoing()) {
            return false;
        }
        if (!pollBusy_ && !workerBusy_) {
            workerBusy_ = true;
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
