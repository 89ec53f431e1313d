#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mqtt/CArchiveSyncer.h"
#include "mqtt/CFleetArchive.h"
#include "mqtt/CMqttClient.h"

namespace quorvant::mqtt {

struct FleetCollectorOptions {
    std::string prefix = "quorvant/v1";
    std::string archiveDirectory;
    // Appended records are made durable at least this often (and before any want goes out).
    std::chrono::milliseconds syncInterval{200};
};

// What the collector knows of one station, for the dashboard.
struct FleetStation {
    std::string name;
    std::string availability;            // "online", "offline", or empty when never told
    std::int64_t availabilitySince = 0;  // when it was told live (0: retained, from before)
    std::int64_t lastMessage = 0;        // seconds since 1970 of the last message received live
    std::int64_t lastRecord = 0;         // ... of the last record received (replays included)
    std::string lastRecordUtc;           // the newest record's own time, as its message gave it
    std::int64_t lastRecordTime = 0;     // ... in seconds since 1970
    std::optional<double> level;         // the newest live or record values
    std::optional<double> leq;
    std::optional<double> lafmax;
    std::string logId;              // of the newest record
    std::string alarmsJson = "[]";  // the open alarms of its status
    std::string healthJson = "null";
    std::optional<bool> logRunning;
    std::uint64_t recordsArchived = 0;  // durable in the archive, over all its logs
    std::vector<CFleetArchive::LogSummary> logs;
};

// The central side of a fleet: subscribes to every station under the prefix, archives their
// records (CFleetArchive), asks each station for what the archive lacks (retained `want`, only
// for what is durable) and keeps the stations' live state for the dashboard.
//
// Broker messages are handed from the client's thread to the collector's own thread, which
// alone touches the archive; the station states are read under a lock from any thread.
class CFleetCollector {
public:
    using NoteSink = std::function<void(const std::string&)>;

    struct Counters {
        std::uint64_t appended = 0;
        std::uint64_t duplicates = 0;
        std::uint64_t refused = 0;
        std::uint64_t wantsPublished = 0;
        bool connected = false;
    };

    CFleetCollector(FleetCollectorOptions options, NoteSink note);
    ~CFleetCollector();
    CFleetCollector(const CFleetCollector&) = delete;
    CFleetCollector& operator=(const CFleetCollector&) = delete;

    // Re-reads the archive, starts the collector's thread and connects. False with `why` when
    // the archive or the connection settings cannot work.
    bool Start(const MqttConnection& connection, std::string* why);
    // Archives what has arrived, makes it durable, disconnects and closes the archive. False
    // when the archive could not be closed cleanly (it is read back at the next start).
    bool Stop();

    std::vector<FleetStation> Stations() const;
    bool Knows(const std::string& station) const;
    // The archive file of the station's newest log, empty when there is none.
    std::string NewestLogPath(const std::string& station) const;
    Counters CurrentCounters() const;

private:
    struct Message {
        std::string topic;
        std::string payload;
        bool retained = false;
        std::int64_t received = 0;
    };
    struct Inbox {
        std::vector<Message> messages;
        bool connected = false;
        bool stop = false;
        std::optional<std::vector<ArchiveSyncJob>> synced;  // a sync round done
    };

    void Run();
    void Handle(const Message& message);
    void HandleLog(const std::string& station, const std::string& leaf, const std::string& payload);
    void HandleRecord(const std::string& station, const Message& message);
    void HandleLive(const std::string& station, const std::string& payload);
    void HandleStatus(const std::string& station, const std::string& payload);
    void StartSync();
    void Synced(const std::vector<ArchiveSyncJob>& jobs);
    void PublishWants();
    void RefreshArchiveState();  // m_stateMutex held
    void Note(const std::string& text);
    FleetStation& StationState(const std::string& station);  // m_stateMutex held

    FleetCollectorOptions m_options;
    NoteSink m_note;
    CFleetArchive m_archive;
    CArchiveSyncer m_syncer;
    CMqttClient m_client;
    std::thread m_thread;

    std::mutex m_inboxMutex;
    std::condition_variable m_wake;
    Inbox m_inbox;

    mutable std::mutex m_stateMutex;
    std::map<std::string, FleetStation> m_stations;
    std::map<std::string, std::string> m_newestLogPaths;
    Counters m_counters;

    // Owned by the collector's thread.
    std::set<std::string> m_wantsDue;  // stations whose want is to be published
    bool m_holesChanged = false;
    bool m_connected = false;
    bool m_syncing = false;  // a round is with the syncer
    std::chrono::steady_clock::time_point m_lastSync;
};

}  // namespace quorvant::mqtt
