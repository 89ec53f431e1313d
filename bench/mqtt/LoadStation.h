#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"
#include "mqtt/CMqttClient.h"
#include "mqtt/MqttNames.h"
#include "mqtt/RecordMessage.h"

namespace quorvant::bench {

// One simulated station of a load run: publishes what a station publishes, with the project's
// codec and topics, on a connection of its own with its last will: availability, the retained
// log message, one record per Tick() (QoS 1), the live reading (QoS 0) and the retained status.
// Like a station it keeps its records as an outbox: what could not be published goes out at the
// next tick, and a collector's want makes it publish again from the wanted index.
//
// Tick() runs on the driver's thread; the client's handlers only set flags.
class LoadStation {
public:
    using Clock = std::chrono::steady_clock;

    // At most `maxRecords` records are made.
    LoadStation(std::string prefix, std::string name, std::uint32_t startTime,
                std::size_t maxRecords)
        : m_prefix(std::move(prefix)), m_name(std::move(name)), m_firstPublished(maxRecords)
    {
        m_header.version = kCurrentLogVersion;
        m_header.startTime = startTime;
        m_info.tag = kLogInfoTag;
        m_info.logInterval = 1.0;
        m_log = MakeLogMessage(m_name, m_name + ".leq", m_header, m_info);
        m_client.OnConnection([this](bool connected, const std::string&) {
            std::lock_guard lock(m_mutex);
            m_announce = m_announce || connected;
        });
        m_client.OnMessage([this](const std::string&, const std::string& payload, bool) {
            WantMessage want;
            std::string why;
            if (!DecodeWantMessage(payload, &want, &why)) {
                return;
            }
            const auto found = want.logs.find(m_log.logId);
            std::lock_guard lock(m_mutex);
            if (found != want.logs.end() && found->second < m_next) {
                m_next = found->second;
                ++m_wantsAnswered;
            }
        });
    }

    bool Start(const std::string& url, std::string* why)
    {
        mqtt::MqttConnection connection;
        connection.url = url;
        connection.willTopic = Topic(m_prefix, m_name, "availability");
        connection.willPayload = "offline";
        connection.reconnectMaxSeconds = 2;
        m_client.Subscribe(Topic(m_prefix, m_name, "want"), 1, nullptr);
        return m_client.Start(connection, why);
    }
    void Stop() { m_client.Stop(); }

    // A new record when `record` is set, the live reading, the status every tenth call, and
    // whatever of the outbox can go out now.
    void Tick(bool record, bool live)
    {
        if (!m_client.IsConnected()) {
            return;
        }
        if (TakeAnnounce()) {
            Publish("availability", "online", 1, true);
            Publish("log/" + m_log.logId, EncodeLogMessage(m_log), 1, true);
        }
        if (record && m_recorded < m_firstPublished.size()) {
            ++m_recorded;
        }
        if (live) {
            Publish("live", LiveJson(), 0, false);
        }
        if (record && m_recorded % 10 == 1) {
            Publish("status", R"({"log":{"running":true},"health":null,"alarms":[]})", 1, true);
        }
        PublishOutbox();
    }

    bool Connected() const { return m_client.IsConnected(); }
    std::string LastError() const { return m_client.LastError(); }
    const std::string& Name() const { return m_name; }
    const std::string& LogId() const { return m_log.logId; }
    std::uint64_t Recorded() const { return m_recorded; }
    std::uint64_t WantsAnswered()
    {
        std::lock_guard lock(m_mutex);
        return m_wantsAnswered;
    }
    // When record `index` first went out (any thread), for the latency to the archive.
    Clock::time_point FirstPublished(std::uint64_t index) const
    {
        return Clock::time_point(Clock::duration(m_firstPublished[index].load()));
    }

    // The stored bytes of records [0, count): what the archive must hold.
    std::string RecordBytes(std::uint64_t count) const
    {
        std::string bytes;
        for (std::uint64_t i = 0; i < count; ++i) {
            const LogRecord record = Record(i);
            bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
        }
        return bytes;
    }

private:
    static LogRecord Record(std::uint64_t index)
    {
        LogRecord r{};
        r.time = static_cast<std::uint32_t>(index + 1);
        r.level = 50.0f + static_cast<float>(index % 17);
        r.intervalLeq = r.level;
        r.sessionLeq = 58.0f;
        r.minLevel = r.level - 4.0f;
        r.maxLevel = r.level + 6.0f;
        r.peak = 92.0f;
        r.duration = 1.0f;
        r.temperature = r.humidity = r.windSpeed = r.windDirection = r.reserved = kNotRecorded;
        return r;
    }

    std::string LiveJson() const
    {
        const float level = 50.0f + static_cast<float>(m_recorded % 17);
        return "{\"level\":" + std::to_string(level) +
               ",\"leq\":58.0,\"lmax\":" + std::to_string(level + 6.0f) + ",\"overload\":false}";
    }

    bool TakeAnnounce()
    {
        std::lock_guard lock(m_mutex);
        const bool announce = m_announce;
        m_announce = false;
        return announce;
    }

    void PublishOutbox()
    {
        for (;;) {
            std::uint64_t index = 0;
            {
                std::lock_guard lock(m_mutex);
                if (m_next >= m_recorded) {
                    return;
                }
                index = m_next;
            }
            const RecordOrigin origin{m_name, m_log.logId, index, m_header.startTime};
            if (!Publish("record", EncodeRecordMessage(Record(index), origin), 1, false)) {
                return;
            }
            if (m_firstPublished[index].load() == 0) {
                m_firstPublished[index] = Clock::now().time_since_epoch().count();
            }
            std::lock_guard lock(m_mutex);
            if (m_next == index) {  // else a want moved it back meanwhile
                m_next = index + 1;
            }
        }
    }

    bool Publish(const std::string& leaf, const std::string& payload, int qos, bool retain)
    {
        int id = 0;
        std::string why;
        return m_client.Publish(Topic(m_prefix, m_name, leaf), payload, qos, retain, &id, &why);
    }

    std::string m_prefix;
    std::string m_name;
    LogHeader m_header{};
    LogInfoRecord m_info{};
    LogMessage m_log;
    mqtt::CMqttClient m_client;
    std::atomic<std::uint64_t> m_recorded{0};               // written by the driver's thread
    std::vector<std::atomic<Clock::rep>> m_firstPublished;  // by index, 0 until published

    std::mutex m_mutex;
    std::uint64_t m_next = 0;  // next record to publish
    bool m_announce = false;
    std::uint64_t m_wantsAnswered = 0;
};

}  // namespace quorvant::bench
