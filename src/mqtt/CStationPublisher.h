#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mqtt/CMqttClient.h"
#include "mqtt/CReplayState.h"
#include "mqtt/StationLogFile.h"

namespace quorvant::mqtt {

struct StationPublisherOptions {
    std::string prefix = "quorvant/v1";
    std::string station;
    std::string stateFile;  // the replay state (CReplayState)
    bool discovery = true;  // Home Assistant discovery
    // Records behind (after an outage, a restart or a collector's want) go out at most this fast;
    // a station records at most one per second, so this is hundreds of times real time.
    double replayRecordsPerSecond = 500.0;
    std::size_t inFlightWindow = 64;  // records published and not yet acknowledged
    std::chrono::milliseconds liveInterval{500};
    std::chrono::milliseconds stateSaveInterval{1000};
};

// The station's side of the fleet: publishes every record of its logs (QoS 1), the live reading
// (QoS 0, at most every liveInterval), its status and availability (retained) and the Home
// Assistant discovery configs.
//
// The .leq files are the outbox: the reading loop only says that a log grew, and the
// publisher's own thread reads the records from the file and publishes them in index order,
// keeping per log the contiguous prefix the broker acknowledged in the replay state. After a
// broker outage, a restart of the program, or a collector's `want`, it publishes from there, at
// a bounded rate, older logs before newer ones. Nothing the reading loop calls ever blocks on
// the network or the disk.
class CStationPublisher {
public:
    struct Counters {
        std::uint64_t recordsPublished = 0;  // every publication, replays included
        std::uint64_t recordsAcknowledged = 0;
        // Records of the followed logs the broker has not acknowledged yet.
        std::uint64_t recordsWaiting = 0;
        bool connected = false;
        // The client has told of a connection or of a failed attempt: before that it is still
        // trying for the first time.
        bool attempted = false;
        // Why the last attempt failed or the connection went, while not connected.
        std::string connectionProblem;
    };

    explicit CStationPublisher(StationPublisherOptions options);
    ~CStationPublisher();
    CStationPublisher(const CStationPublisher&) = delete;
    CStationPublisher& operator=(const CStationPublisher&) = delete;

    // Checks the names, reads the replay state, starts the client and the publishing thread.
    // False with `why` when that cannot work.
    bool Start(const MqttConnection& connection, std::string* why);

    // From the reading loop; none of these blocks.
    // The log at `path` was created or gained records.
    void LogGrew(const std::string& path);
    void OfferLive(std::string json);
    void OfferStatus(std::string json);

    // Lines for the user (the broker's state, replay notes), oldest first, taken once.
    std::vector<std::string> TakeNotes();
    Counters CurrentCounters() const;

    // Waits up to `timeout` (while connected or still connecting for the first time) for every
    // record to be acknowledged, publishes
    // "offline" and disconnects. True when nothing was left unacknowledged.
    bool Finish(std::chrono::milliseconds timeout);

private:
    struct LogSlot {
        StationLogFile file;
        std::string logId;
        std::uint64_t acked = 0;  // contiguous acknowledged prefix
        std::set<std::uint64_t> ackedAhead;
        std::uint64_t next = 0;   // next index to publish on this connection
        std::uint64_t count = 0;  // whole records in the file when last counted
        bool announced = false;   // its log message went out on this connection
    };
    struct InFlight {
        std::string logId;
        std::uint64_t index = 0;
    };
    // What the other threads hand to the publishing thread.
    struct Inbox {
        std::vector<std::string> grown;
        std::vector<int> acks;
        std::vector<bool> connection;
        std::vector<std::string> wants;
        bool rediscover = false;
        std::optional<std::string> live;
        std::optional<std::string> status;
        bool stop = false;
    };

    void Run();
    void Handle(Inbox& inbox);
    void Connected();
    void Acknowledged(int messageId);
    void Grown(const std::string& path);
    void Want(const std::string& json);
    void Recount(LogSlot& slot);
    LogSlot* SlotById(const std::string& logId);
    void RestoreState();
    void PublishRecords();
    bool PublishRecord(LogSlot& slot);
    void Announce(LogSlot& slot);
    void PublishLive();
    void PublishStatus();
    void PublishDiscovery();
    void SaveState(bool now);
    bool Drained() const;
    std::uint64_t Waiting() const;
    bool Publish(const std::string& leaf, const std::string& payload, int qos, bool retain,
                 int* messageId = nullptr);
    void Note(const std::string& text);
    void NoteOnce(const std::string& text);

    StationPublisherOptions m_options;
    CReplayState m_state;
    CMqttClient m_client;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_progress;
    Inbox m_inbox;
    std::vector<std::string> m_notes;
    Counters m_counters;
    bool m_drained = true;
    bool m_connectionKnown = false;  // the client told of a connection or a failure

    // Owned by the publishing thread.
    std::vector<std::unique_ptr<LogSlot>> m_slots;  // oldest first
    std::map<int, InFlight> m_inFlight;
    bool m_connected = false;
    double m_tokens = 0.0;
    std::chrono::steady_clock::time_point m_lastRefill;
    std::chrono::steady_clock::time_point m_lastLive;
    std::chrono::steady_clock::time_point m_lastSave;
    bool m_stateDirty = false;
    std::optional<std::string> m_pendingLive;
    std::string m_status;
    bool m_statusSent = false;
    std::string m_lastNote;
};

}  // namespace quorvant::mqtt
