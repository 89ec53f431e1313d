#pragma once

#include <chrono>
#include <thread>

namespace quorvant::test {

// Whether `condition` holds within `seconds`, looked at every 20 ms.
template <class Condition>
bool Eventually(Condition condition, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace quorvant::test
