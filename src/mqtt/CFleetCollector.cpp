/*
 * Feeds what stations publish into the archive and asks them to replay what it lacks. Callbacks
 * from the MQTT client and the syncer only put work into an inbox under its mutex; one thread
 * empties it, and while that thread runs it alone works with the archive, which has no lock of its
 * own. What other threads may read is kept as copies under a second mutex. Record counts become
 * durable in rounds: jobs go to the syncer, its outcome returns through the inbox, and then the
 * wants are published.
 */
#include "mqtt/CFleetCollector.h"

#include <charconv>
#include <cmath>

#include "limits/JsonReader.h"
#include "mqtt/MessageFields.h"
#include "mqtt/MqttNames.h"
#include "mqtt/RecordMessage.h"

namespace quorvant::mqtt {

namespace {

std::int64_t NowUtc()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A level of a live reading or a record; null and the engine's "no value" are none.
std::optional<double> Level(const JsonValue* value)
{
    // Covers a missing value and one of another JSON type as well.
    if (value == nullptr || value->kind != JsonValue::Kind::Number || value->number <= -200.0) {
        return std::nullopt;
    }
    return value->number;
}

std::optional<double> Level(double value)
{
    // NaN compares false with everything, so the limit alone would let it through.
    if (!std::isfinite(value) || value <= -200.0) {
        return std::nullopt;
    }
    return value;
}

// Seconds since 1970 of a record: the log's start (the log id's first part) plus its time.
std::int64_t RecordTime(const RecordMessage& record)
{
    // Stays 0 if the id does not begin with a number. The id must contain a hyphen, whose position
    // ends the range that is read.
    std::uint32_t start = 0;
    const char* begin = record.logId.data();
    std::from_chars(begin, begin + record.logId.find('-'), start);
    // Widened first so that the sum cannot wrap at 32 bits: id 1700000000-x with time 60 gives
    // 1700000060.
    return std::int64_t{start} + record.time;
}

}  // namespace

// Members are initialised in the order of their declaration, so m_options has to be declared
// before m_archive, which reads its directory from it.
CFleetCollector::CFleetCollector(FleetCollectorOptions options, NoteSink note)
    : m_options(std::move(options)),
      m_note(std::move(note)),
      m_archive(m_options.archiveDirectory, [this](const std::string& text) { Note(text); }),
      m_syncer([this](std::vector<ArchiveSyncJob> jobs) {
          // Runs on the syncer's thread, so it only delivers the outcome; the archive is updated
          // in Synced() on the collector's thread.
          std::lock_guard lock(m_inboxMutex);
          m_inbox.synced = std::move(jobs);
          m_wake.notify_one();
      })
{
}

CFleetCollector::~CFleetCollector()
{
    // Destroying a std::thread that is still joinable would terminate the process.
    Stop();
}

// The archive is read before the client starts, so the first messages meet logs whose counts are
// already known. Messages that arrive before the thread runs wait in the inbox.
bool CFleetCollector::Start(const MqttConnection& connection, std::string* why)
{
    if (!IsValidMqttPrefix(m_options.prefix, why) || !m_archive.Open(why)) {
        return false;
    }
    {
        std::lock_guard lock(m_stateMutex);
        for (const std::string& station : m_archive.Stations()) {
            // Called for its effect: the entry must exist for RefreshArchiveState() to fill it in.
            StationState(station);
            m_newestLogPaths[station] = m_archive.NewestLogPath(station);
            m_wantsDue.insert(station);
        }
        RefreshArchiveState();
    }
    // Both handlers are set before the client starts, so that no early message or connection
    // change is missed.
    m_client.OnMessage([this](const std::string& topic, const std::string& payload, bool retained) {
        std::lock_guard lock(m_inboxMutex);
        // The time is taken on arrival, since the message may wait behind others before it is
        // handled.
        m_inbox.messages.push_back({topic, payload, retained, NowUtc()});
        m_wake.notify_one();
    });
    m_client.OnConnection([this](bool connected, const std::string& text) {
        // Outside the lock, so that a slow sink does not hold up the inbox.
        Note("fleet: " + text);
        std::lock_guard lock(m_inboxMutex);
        m_inbox.connected = connected;
        m_wake.notify_one();
    });
    if (!m_client.Start(connection, why)) {
        return false;
    }
    // The + stands for the station and the # for everything below it, such as log/ followed by an
    // id. This also brings back the collector's own wants, which Handle() drops.
    m_client.Subscribe(m_options.prefix + "/+/#", 1, nullptr);
    m_lastSync = std::chrono::steady_clock::now();
    m_syncer.Start();
    m_thread = std::thread([this] { Run(); });
    return true;
}

// The order matters: the client stops first so that nothing new arrives, the thread then works off
// the inbox, the syncer finishes its round, and only then are the files closed.
bool CFleetCollector::Stop()
{
    // Not started, or stopped already.
    if (!m_thread.joinable()) {
        return true;
    }
    m_client.Stop();
    {
        std::lock_guard lock(m_inboxMutex);
        m_inbox.stop = true;
        m_wake.notify_one();
    }
    m_thread.join();
    m_syncer.Stop();
    if (!m_archive.Close()) {
        Note("fleet: the archive could not be closed cleanly; it is read back at the next start");
        return false;
    }
    return true;
}

void CFleetCollector::Run()
{
    for (;;) {
        // Work is moved into a local inbox so that the handlers run without the lock and the
        // callbacks can go on queueing.
        Inbox inbox;
        {
            std::unique_lock lock(m_inboxMutex);
            // The timeout is what lets a sync fall due when no message arrives.
            m_wake.wait_for(lock, m_options.syncInterval, [this] {
                return m_inbox.stop || !m_inbox.messages.empty() ||
                       m_inbox.connected != m_connected || m_inbox.synced;
            });
            std::swap(inbox.messages, m_inbox.messages);
            std::swap(inbox.synced, m_inbox.synced);
            // Copied, not swapped: this is a lasting state that the condition above compares with
            // m_connected.
            inbox.connected = m_inbox.connected;
            inbox.stop = m_inbox.stop;
        }
        // Only the change to connected counts, not every pass while connected.
        if (inbox.connected && !m_connected) {
            // Whatever the stations published while the collector was away is asked for.
            for (const std::string& station : m_archive.Stations()) {
                m_wantsDue.insert(station);
            }
        }
        m_connected = inbox.connected;
        {
            std::lock_guard lock(m_stateMutex);
            m_counters.connected = m_connected;
        }
        for (const Message& message : inbox.messages) {
            Handle(message);
        }
        if (inbox.synced) {
            Synced(*inbox.synced);
        }
        // Tested after the messages, so that records queued before the stop still reach the
        // archive.
        if (inbox.stop) {
            return;  // Stop() closes the archive, which syncs what is left
        }
        const auto now = std::chrono::steady_clock::now();
        // One round at a time, as the syncer requires. A want that is due starts a round at once
        // instead of waiting for the interval.
        if (!m_syncing && (!m_wantsDue.empty() || now - m_lastSync >= m_options.syncInterval)) {
            StartSync();
            m_lastSync = now;
        }
    }
}

void CFleetCollector::Handle(const Message& message)
{
    std::string station;
    std::string leaf;
    // Wants are the collector's own messages, returned by its wildcard subscription.
    if (!SplitTopic(m_options.prefix, message.topic, &station, &leaf) || leaf == "want") {
        return;
    }
    // A retained message is the broker's stored copy and does not show that the station is alive
    // now.
    if (!message.retained) {
        std::lock_guard lock(m_stateMutex);
        StationState(station).lastMessage = message.received;
    }
    if (leaf.starts_with("log/")) {
        // Cuts off "log/", so log/1700000000-x leaves 1700000000-x.
        HandleLog(station, leaf.substr(4), message.payload);
    } else if (leaf == "record") {
        HandleRecord(station, message);
    } else if (leaf == "live") {
        HandleLive(station, message.payload);
    } else if (leaf == "status") {
        HandleStatus(station, message.payload);
    } else if (leaf == "availability") {
        std::lock_guard lock(m_stateMutex);
        FleetStation& state = StationState(station);
        // Any other text is stored as empty, meaning unknown.
        state.availability =
            message.payload == "online" || message.payload == "offline" ? message.payload : "";
        // A retained message does not tell when the state began, hence 0.
        state.availabilitySince = message.retained ? 0 : message.received;
    }
}

void CFleetCollector::HandleLog(const std::string& station, const std::string& logId,
                                const std::string& payload)
{
    LogMessage log;
    std::string why;
    if (!DecodeLogMessage(payload, &log, &why)) {
        Note("fleet: " + station + ": " + why + "; ignored");
        return;
    }
    // AddLog() files the log under the names inside the message, so a mismatch would write into
    // another station's folder or another log.
    if (log.station != station || log.logId != logId) {
        Note("fleet: " + station + ": a log message for " + log.station + " log " + log.logId +
             " on the topic of log " + logId + "; ignored");
        return;
    }
    // Asked before AddLog(), after which the answer would be true in either case.
    const bool known = m_archive.IsArchived(station, logId);
    if (!m_archive.AddLog(log, &why)) {
        Note("fleet: " + station + ": " + why);
        return;
    }
    if (!known) {
        // A log begun while the collector was away: ask for it from its first record missing.
        m_wantsDue.insert(station);
        std::lock_guard lock(m_stateMutex);
        StationState(station);
        // Cached here so that NewestLogPath() can answer other threads without touching the
        // archive.
        m_newestLogPaths[station] = m_archive.NewestLogPath(station);
    }
}

void CFleetCollector::HandleRecord(const std::string& station, const Message& message)
{
    RecordMessage record;
    std::string why;
    const bool decoded = DecodeRecordMessage(message.payload, &record, &why);
    if (decoded && record.station != station) {
        why = "a record of station " + record.station + " on this station's topic";
    }
    // A payload that cannot be decoded keeps the decoder's reason; a decoded one for the wrong
    // station has its own from above.
    if (!decoded || record.station != station) {
        Note("fleet: " + station + ": " + why + "; refused");
        std::lock_guard lock(m_stateMutex);
        ++m_counters.refused;
        return;
    }
    // Done before the state lock is taken, so that readers do not wait for the file write.
    const CFleetArchive::RecordResult result = m_archive.AddRecord(record);
    if (result.holeOpened || result.holeFilled) {
        // An opened hole needs a replay; a filled one needs a new want because the station's
        // starting point has moved on.
        m_wantsDue.insert(station);
        m_holesChanged = true;
    }
    std::lock_guard lock(m_stateMutex);
    switch (result.kind) {
        case CFleetArchive::RecordResult::Kind::Refused:
            ++m_counters.refused;
            Note("fleet: " + station + ": " + result.why + "; refused");
            return;
        case CFleetArchive::RecordResult::Kind::Duplicate:
            ++m_counters.duplicates;
            return;
        case CFleetArchive::RecordResult::Kind::Appended:
            ++m_counters.appended;
            break;
        case CFleetArchive::RecordResult::Kind::Held:
            break;
    }
    // Reached for appended and held records alike: a record waiting behind a hole is still the
    // station's latest reading.
    FleetStation& state = StationState(station);
    state.lastRecord = message.received;
    // A replayed record does not replace the values of a newer one.
    if (record.utc >= state.lastRecordUtc) {
        state.lastRecordUtc = record.utc;
        state.lastRecordTime = RecordTime(record);
        state.logId = record.logId;
        state.level = Level(record.level);
        state.leq = Level(record.sessionLeq);
        state.lafmax = Level(record.max);
    }
}

void CFleetCollector::HandleLive(const std::string& station, const std::string& payload)
{
    JsonValue live;
    std::string why;
    if (!mqtt_fields::ParseObject(payload, "live reading", &live, &why)) {
        return;  // QoS 0 and superseded within a second: not worth a line each
    }
    std::lock_guard lock(m_stateMutex);
    FleetStation& state = StationState(station);
    // Live values always replace the shown ones, and an unusable value clears its field instead of
    // leaving the old one. lastRecordUtc stays as it is, so the next record with a time no older
    // than that takes over again.
    state.level = Level(live.Member("level"));
    state.leq = Level(live.Member("leq"));
    state.lafmax = Level(live.Member("lmax"));
}

void CFleetCollector::HandleStatus(const std::string& station, const std::string& payload)
{
    JsonValue status;
    std::string why;
    if (!mqtt_fields::ParseObject(payload, "status", &status, &why)) {
        Note("fleet: " + station + ": " + why + "; ignored");
        return;
    }
    std::lock_guard lock(m_stateMutex);
    FleetStation& state = StationState(station);
    const JsonValue* alarms = status.Member("alarms");
    // Anything but an array becomes "[]", so the stored text is always that of a JSON array.
    state.alarmsJson = alarms != nullptr && alarms->kind == JsonValue::Kind::Array
                           ? mqtt_fields::JsonText(*alarms)
                           : "[]";
    const JsonValue* health = status.Member("health");
    state.healthJson = health != nullptr ? mqtt_fields::JsonText(*health) : "null";
    const JsonValue* log = status.Member("log");
    const JsonValue* running = log != nullptr ? log->Member("running") : nullptr;
    // Empty means the station did not say, which differs from a log that is stopped.
    state.logRunning = running != nullptr && running->kind == JsonValue::Kind::Bool
                           ? std::optional<bool>(running->boolean)
                           : std::nullopt;
}

// Syncs go to the syncer's thread, so that appending never waits for the disk; wants go out
// once the round that makes their records durable is done.
void CFleetCollector::StartSync()
{
    std::vector<ArchiveSyncJob> jobs = m_archive.SyncJobs();
    if (!jobs.empty()) {
        // Remains set until Synced() has the outcome, which keeps Run() from handing over a second
        // round.
        m_syncing = true;
        m_syncer.Sync(std::move(jobs));
        return;
    }
    // Holes open and close in memory as well, so the shown state can be out of date with nothing
    // to sync.
    if (m_holesChanged) {
        std::lock_guard lock(m_stateMutex);
        RefreshArchiveState();
        m_holesChanged = false;
    }
    // With no jobs every file's count is durable already, so the wants are correct at once.
    PublishWants();
}

// The durable counts are raised first, as the shown state and the wants are both read from them.
// If a log went from 100 to 120 in this round, the want names 120; published before, it would have
// had the station send 20 records again.
void CFleetCollector::Synced(const std::vector<ArchiveSyncJob>& jobs)
{
    m_syncing = false;
    for (const ArchiveSyncJob& job : jobs) {
        m_archive.SyncedUpTo(job);
    }
    {
        std::lock_guard lock(m_stateMutex);
        RefreshArchiveState();
        m_holesChanged = false;
    }
    PublishWants();
}

void CFleetCollector::PublishWants()
{
    if (!m_connected) {
        // The stations stay in m_wantsDue and are served after the reconnect.
        return;
    }
    for (auto it = m_wantsDue.begin(); it != m_wantsDue.end();) {
        const WantMessage want = m_archive.Want(*it);
        std::string why;
        int id = 0;
        if (!m_client.Publish(Topic(m_options.prefix, *it, "want"), EncodeWantMessage(want), 1,
                              true, &id, &why)) {
            return;  // tried again after the reconnect
        }
        {
            std::lock_guard lock(m_stateMutex);
            ++m_counters.wantsPublished;
        }
        // A station leaves the set only after its want was accepted for publishing, so a failure
        // above keeps it and those after it.
        it = m_wantsDue.erase(it);
    }
}

// The caller holds m_stateMutex and must be where the archive may be read: in Start() before the
// thread exists, or on that thread.
void CFleetCollector::RefreshArchiveState()
{
    for (auto& [name, state] : m_stations) {
        state.logs = m_archive.Summaries(name);
        state.recordsArchived = 0;
        for (const CFleetArchive::LogSummary& log : state.logs) {
            state.recordsArchived += log.records;
        }
    }
}

// Returns copies, so the caller can use them without the lock while the collector goes on.
std::vector<FleetStation> CFleetCollector::Stations() const
{
    std::lock_guard lock(m_stateMutex);
    std::vector<FleetStation> stations;
    for (const auto& [name, state] : m_stations) {
        stations.push_back(state);
    }
    return stations;
}

bool CFleetCollector::Knows(const std::string& station) const
{
    std::lock_guard lock(m_stateMutex);
    return m_stations.contains(station);
}

std::string CFleetCollector::NewestLogPath(const std::string& station) const
{
    std::lock_guard lock(m_stateMutex);
    const auto found = m_newestLogPaths.find(station);
    return found == m_newestLogPaths.end() ? std::string() : found->second;
}

CFleetCollector::Counters CFleetCollector::CurrentCounters() const
{
    std::lock_guard lock(m_stateMutex);
    return m_counters;
}

// The caller holds m_stateMutex. An unknown station is added, which makes Knows() true for it, so
// pure lookups must not come through here.
FleetStation& CFleetCollector::StationState(const std::string& station)
{
    FleetStation& state = m_stations[station];
    state.name = station;
    return state;
}

// Reached from the collector's thread and from the one that calls Stop(), so the sink must not
// depend on a particular thread. It may be left empty.
void CFleetCollector::Note(const std::string& text)
{
    if (m_note) {
        m_note(text);
    }
}

}  // namespace quorvant::mqtt
