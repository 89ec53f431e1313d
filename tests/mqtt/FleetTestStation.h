/*
 * Plays one station over a real MQTT client. The constructor builds the records in memory, Start
 * connects and announces the station and its log, and PublishRecords sends ranges of records and
 * moves m_sentUpTo forward. The client's message callback queues decoded wants, and the m_replayer
 * thread takes them one at a time and publishes again from the wanted index up to m_sentUpTo.
 * m_mutex guards that queue, its counters and the stop flag, while m_publishMutex keeps one run of
 * records from mixing with another. Start comes before publishing, because Publish gives up after
 * a limited number of refusals.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mqtt/CMqttClient.h"
#include "mqtt/MqttNames.h"
#include "mqtt/RecordMessage.h"

namespace quorvant::test {

// Publishes what a station publishes for one log of generated records, with the codec and a
// real client: the retained log message, records by index, live readings, status and
// availability; and answers the collector's want by publishing from the wanted index on.
class FleetTestStation {
public:
    FleetTestStation(std::string prefix, std::string station, std::uint32_t startTime,
                     std::size_t records, bool octave = false)
        : m_prefix(std::move(prefix)), m_station(std::move(station)), m_octave(octave)
    {
        m_header.version = kCurrentLogVersion;
        m_header.flags = octave ? kLogFlagOctave : 0;
        m_header.startTime = startTime;
        m_info.tag = kLogInfoTag;
        m_info.logInterval = 1.0;
        // The log id is derived from this name and the header, and neither changes after
        // construction, so LogId gives the same answer on both threads without a lock.
        m_file = m_station + " log.leq";
        for (std::uint32_t i = 0; i < records; ++i) {
            OctaveLogRecord r{};
            // Times count from the start time and begin at 1, so record 0 lies one second after
            // it.
            r.time = i + 1;
            // Levels run from 55 to 67 and start over: record 14 gets 55 + 14 % 13 = 56, and with
            // it a maxLevel of 59.
            r.level = 55.0f + static_cast<float>(i % 13);
            r.intervalLeq = r.level;
            r.sessionLeq = 60.0f;
            r.minLevel = 45.0f;
            r.maxLevel = r.level + 3.0f;
            r.peak = 95.0f;
            r.duration = 1.0f;
            r.temperature = r.humidity = r.windSpeed = r.windDirection = r.reserved = kNotRecorded;
            m_records.push_back(r);
        }
        // The topic is ignored because "want" is the one topic this class subscribes to. A payload
        // that does not decode is dropped and wakes nobody.
        m_client.OnMessage([this](const std::string&, const std::string& payload, bool) {
            WantMessage want;
            std::string why;
            if (DecodeWantMessage(payload, &want, &why)) {
                std::lock_guard lock(m_mutex);
                m_wants.push_back(want);
                m_changed.notify_all();
            }
        });
    }
    ~FleetTestStation()
    {
        {
            // The flag is set under the mutex so that the replayer cannot miss the wakeup between
            // testing its condition and going to sleep.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_changed.notify_all();
        }
        if (m_replayer.joinable()) {
            // Joined before the client stops, so a replay under way still has a running client to
            // publish through.
            m_replayer.join();
        }
        // m_client is declared before the mutex and the want list, so it is destroyed after them.
        // Stopping it here keeps its callback from using members that are already gone.
        m_client.Stop();
    }

    bool Start(const std::string& url, bool answerWants = true)
    {
        mqtt::MqttConnection connection;
        connection.url = url;
        // The broker publishes this will if the connection breaks off without a proper disconnect.
        connection.willTopic = Topic(m_prefix, m_station, "availability");
        connection.willPayload = "offline";
        std::string why;
        if (!m_client.Start(connection, &why)) {
            return false;
        }
        if (answerWants) {
            m_client.Subscribe(Topic(m_prefix, m_station, "want"), 1, nullptr);
            // Call Start with answerWants once per object: assigning to a std::thread that is
            // still joinable ends the program.
            m_replayer = std::thread([this] { ReplayWants(); });
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_client.IsConnected() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Both messages are retained, so a collector that subscribes later still learns of the
        // station and its log.
        return m_client.IsConnected() && Publish("availability", "online", true) &&
               Publish("log/" + LogId(), EncodeLogMessage(Log()), true);
    }
    void Stop() { m_client.Stop(); }

    LogMessage Log() const
    {
        LogMessage log = MakeLogMessage(m_station, m_file, m_header, m_info);
        return log;
    }
    std::string LogId() const { return Log().logId; }
    const std::string& Station() const { return m_station; }
    std::size_t RecordSize() const
    {
        return m_octave ? sizeof(OctaveLogRecord) : sizeof(LogRecord);
    }

    std::string RecordJson(std::size_t index) const
    {
        const RecordOrigin origin{m_station, LogId(), index, m_header.startTime};
        if (m_octave) {
            return EncodeRecordMessage(m_records[index], origin);
        }
        return EncodeRecordMessage(Plain(index), origin);
    }
    // Sends records [from, to); `to` may not exceed the number of generated records, as the index
    // is not checked. If one is refused for good the run ends there and m_sentUpTo stays as it
    // was.
    bool PublishRecords(std::size_t from, std::size_t to)
    {
        // Taken before m_mutex and held for the whole run, so a replay and a test's own call go
        // out one after the other.
        std::lock_guard publishing(m_publishMutex);
        for (std::size_t i = from; i < to; ++i) {
            if (!Publish("record", RecordJson(i), false)) {
                return false;
            }
        }
        std::lock_guard lock(m_mutex);
        // A replay of [4, 10) after 12 records were sent must not lower the mark, hence the
        // maximum.
        m_sentUpTo = std::max(m_sentUpTo, to);
        return true;
    }
    bool Publish(const std::string& leaf, const std::string& payload, bool retain, int qos = 1)
    {
        // The client refuses while it has no connection; a station keeps its outbox meanwhile.
        for (int attempt = 0; attempt < 500; ++attempt) {
            int id = 0;
            std::string why;
            if (m_client.Publish(Topic(m_prefix, m_station, leaf), payload, qos, retain, &id,
                                 &why)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The wants received so far.
    std::vector<WantMessage> Wants()
    {
        std::lock_guard lock(m_mutex);
        return m_wants;
    }

    // The bytes of records [0, count) as the station's file holds them.
    std::string RecordBytes(std::size_t count) const
    {
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i) {
            if (m_octave) {
                bytes.append(reinterpret_cast<const char*>(&m_records[i]), sizeof(OctaveLogRecord));
            } else {
                const LogRecord plain = Plain(i);
                bytes.append(reinterpret_cast<const char*>(&plain), sizeof plain);
            }
        }
        return bytes;
    }

private:
    // As a station does: a want below what was sent replays from there, in order.
    void ReplayWants()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stopping || m_answered < m_wants.size(); });
            if (m_stopping) {
                return;
            }
            // Each want is taken once, in order of arrival; those that come in during a replay
            // wait their turn in m_wants.
            const WantMessage want = m_wants[m_answered++];
            const std::size_t sent = m_sentUpTo;
            // PublishRecords locks m_mutex itself, so holding it across the call would deadlock.
            lock.unlock();
            const auto found = want.logs.find(LogId());
            // With 10 records sent, a want of 4 replays 4 to 9 and a want of 10 replays nothing. A
            // want that does not name this log counts as answered too.
            if (found != want.logs.end() && found->second < sent) {
                PublishRecords(found->second, sent);
            }
            lock.lock();
        }
    }

    LogRecord Plain(std::size_t index) const
    {
        LogRecord plain{};
        // Relies on both record types starting with the same kBroadbandFieldsSize bytes; the
        // fields after them are filled in by hand.
        std::memcpy(&plain, &m_records[index], kBroadbandFieldsSize);
        plain.temperature = plain.humidity = plain.windSpeed = plain.windDirection =
            plain.reserved = kNotRecorded;
        return plain;
    }

    std::string m_prefix;
    std::string m_station;
    bool m_octave;
    std::string m_file;
    LogHeader m_header{};
    LogInfoRecord m_info{};
    std::vector<OctaveLogRecord> m_records;
    mqtt::CMqttClient m_client;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<WantMessage> m_wants;
    std::size_t m_answered = 0;
    std::size_t m_sentUpTo = 0;
    bool m_stopping = false;
    std::mutex m_publishMutex;
    std::thread m_replayer;
};

}  // namespace quorvant::test
