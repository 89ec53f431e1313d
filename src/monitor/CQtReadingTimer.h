#pragma once

#include <QTimer>

#include "monitor/IReadingTimer.h"

namespace quorvant {

// The reading timer on the Qt event loop of the user-interface thread.
class CQtReadingTimer : public IReadingTimer {
public:
    CQtReadingTimer();
    bool Start(int periodMs, std::function<void(int)> tick) override;
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void(int)> tick_;
};

}  // namespace quorvant
