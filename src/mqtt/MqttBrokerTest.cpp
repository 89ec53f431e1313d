/*
 * Makes a single blocking connection attempt out of the callback-driven CMqttClient. The callback
 * stores the first result under a mutex and signals it, while the calling thread waits for that or
 * the timeout.
 */
#include "mqtt/MqttBrokerTest.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace quorvant::mqtt {

namespace {

struct FirstAnswer {
    std::mutex mutex;
    std::condition_variable told;
    std::optional<std::pair<bool, std::string>> answer;
};

}  // namespace

bool TestMqttBroker(const MqttConnection& connection, std::chrono::milliseconds timeout,
                    std::string* outcome)
{
    // Declared before the client, so it is destroyed after it: the callback holds a reference to
    // it.
    FirstAnswer first;
    CMqttClient client;
    client.OnConnection([&first](bool connected, const std::string& text) {
        std::lock_guard lock(first.mutex);
        if (!first.answer) {
            first.answer.emplace(connected, text);
        }
        first.told.notify_all();
    });
    MqttConnection once = connection;
    // Only the first attempt counts; no retry is wanted before the answer is in.
    once.reconnectMinSeconds =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(timeout).count() + 1);
    once.reconnectMaxSeconds = once.reconnectMinSeconds;
    std::string why;
    if (!client.Start(once, &why)) {
        *outcome = why;
        return false;
    }
    std::pair<bool, std::string> answer{false, {}};
    {
        std::unique_lock lock(first.mutex);
        // The predicate covers an answer that came before the wait began, and spurious wake-ups.
        if (first.told.wait_for(lock, timeout, [&first] { return first.answer.has_value(); })) {
            answer = *first.answer;
        } else {
            answer.second =
                "no answer from the broker " + client.Endpoint() + " within " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
                " s";
        }
    }
    // Called with the lock released, since the callback takes the same mutex.
    client.Stop();
    *outcome = answer.second;
    return answer.first;
}

}  // namespace quorvant::mqtt
