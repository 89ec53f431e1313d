/*
 * Wraps a timer and stamps each tick, so that AliveAt can tell a stalled loop.
 */
#include "cli/CWatchedReadingTimer.h"

namespace quorvant::cli {

bool CWatchedReadingTimer::Start(int periodMs, std::function<void(int)> tick)
{
    // Until the first tick, the allowed time counts from here.
    lastTick_ = Clock::now();
    running_ = timer_.Start(periodMs, [this, tick = std::move(tick)](int id) {
        lastTick_ = Clock::now();
        tick(id);
    });
    return running_;
}

void CWatchedReadingTimer::Stop()
{
    running_ = false;
    timer_.Stop();
}

bool CWatchedReadingTimer::AliveAt(Clock::time_point now, Clock::duration allowed) const
{
    // A stopped timer is not a stalled one.
    return !running_ || now - lastTick_ <= allowed;
}

}  // namespace quorvant::cli
