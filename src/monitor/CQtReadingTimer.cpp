#include "monitor/CQtReadingTimer.h"

namespace quorvant {

CQtReadingTimer::CQtReadingTimer()
{
    // A precise timer keeps the reading rate even at 125 ms; coarse timers drift by 5 %.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (tick_) {
            tick_(kReadingTimerId);
        }
    });
}

bool CQtReadingTimer::Start(int periodMs, std::function<void(int)> tick)
{
    if (periodMs <= 0) {
        return false;
    }
    tick_ = std::move(tick);
    timer_.start(periodMs);
    return timer_.isActive();
}

}  // namespace quorvant
