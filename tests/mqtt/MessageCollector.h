/*
 * Records what an MQTT client receives so that a test can wait for it. The client's callbacks
 * append messages and connection states under m_mutex and signal m_changed, and the Await methods
 * sleep on that condition until their count or state is reached or time runs out. Nothing is ever
 * removed, so counts run from the creation of the collector.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "mqtt/CMqttClient.h"

namespace quorvant::test {

// A subscriber for tests: a CMqttClient that keeps every message it receives, in order.
class MessageCollector {
public:
    struct Message {
        std::string topic;
        std::string payload;
        bool retained = false;
    };

    MessageCollector()
    {
        // The callbacks are set before Start can connect, so the first message is already kept.
        m_client.OnMessage(
            [this](const std::string& topic, const std::string& payload, bool retained) {
                std::lock_guard lock(m_mutex);
                m_messages.push_back({topic, payload, retained});
                m_changed.notify_all();
            });
        m_client.OnConnection([this](bool connected, const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_connected = connected;
            m_states.push_back(text);
            m_changed.notify_all();
        });
    }

    // Connects and subscribes to `filter`; true once connected (waits up to `seconds`).
    bool Start(mqtt::MqttConnection connection, const std::string& filter, int seconds = 10)
    {
        std::string why;
        if (!m_client.Start(connection, &why)) {
            std::lock_guard lock(m_mutex);
            // A failed start leaves its reason in States().
            m_states.push_back(why);
            return false;
        }
        // Start waits for the connection and not for the broker's answer to this subscription.
        m_client.Subscribe(filter, 1, &why);
        return AwaitConnected(seconds);
    }

    bool AwaitConnected(int seconds)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(seconds),
                                  [this] { return m_connected; });
    }

    // The messages on `topic` (all topics when empty) once there are `count`, or after `seconds`.
    std::vector<Message> Await(std::size_t count, int seconds, const std::string& topic = "")
    {
        std::unique_lock lock(m_mutex);
        // After Await(5, 10), a call of Await(10, 10) waits for five more. The result may hold
        // more than `count`, or fewer after a timeout; with 0 seconds it is a snapshot.
        m_changed.wait_for(lock, std::chrono::seconds(seconds),
                           [&] { return OnTopic(topic).size() >= count; });
        return OnTopic(topic);
    }

    std::vector<std::string> States()
    {
        std::lock_guard lock(m_mutex);
        return m_states;
    }

    mqtt::CMqttClient& Client() { return m_client; }

private:
    // The caller must hold m_mutex.
    std::vector<Message> OnTopic(const std::string& topic) const
    {
        std::vector<Message> found;
        for (const Message& message : m_messages) {
            if (topic.empty() || message.topic == topic) {
                found.push_back(message);
            }
        }
        return found;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_connected = false;
    std::vector<Message> m_messages;
    std::vector<std::string> m_states;
    // Declared last and so destroyed first, while the members its callbacks use still exist.
    mqtt::CMqttClient m_client;
};

}  // namespace quorvant::test
