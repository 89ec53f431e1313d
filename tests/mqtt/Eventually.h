#pragma once

#include <chrono>
#include <thread>

namespace quorvant::test {

// Polls `condition` every `poll` until it holds or `seconds` have passed; whether it held.
template <class Condition>
bool Eventually(Condition condition, int seconds,
                std::chrono::milliseconds poll = std::chrono::milliseconds(20))
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
    return true;
}

}  // namespace quorvant::test
