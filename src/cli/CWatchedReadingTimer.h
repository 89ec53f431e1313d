#pragma once

#include <chrono>

#include "monitor/IReadingTimer.h"

namespace quorvant::cli {

// The reading timer, remembering when it last ticked: the reading loop is alive while it ticks,
// whether or not the device answers.
class CWatchedReadingTimer : public IReadingTimer {
public:
    using Clock = std::chrono::steady_clock;

    explicit CWatchedReadingTimer(IReadingTimer& timer) : timer_(timer) {}
    bool Start(int periodMs, std::function<void(int)> tick) override;
    void Stop() override;

    // True while the timer is stopped (between a log's end and the next reading start), or
    // when it last ticked, or was started, no longer than `allowed` before `now`.
    bool AliveAt(Clock::time_point now, Clock::duration allowed) const;

private:
    IReadingTimer& timer_;
    bool running_ = false;
    Clock::time_point lastTick_{};
};

}  // namespace quorvant::cli
