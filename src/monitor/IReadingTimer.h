#pragma once

#include <functional>

namespace quorvant {

// The periodic reading timer of the main view.
class IReadingTimer {
public:
    static constexpr int kReadingTimerId = 1967;

    virtual ~IReadingTimer() = default;
    // Calls `tick` with kReadingTimerId every `periodMs`; false when no timer could be made.
    virtual bool Start(int periodMs, std::function<void(int)> tick) = 0;
    virtual void Stop() = 0;
};

}  // namespace quorvant
