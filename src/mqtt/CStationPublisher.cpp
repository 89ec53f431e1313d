/*
 * Sends a station's log records, live reading and status to an MQTT broker from one publishing
 * thread. Client callbacks and the caller's LogGrew and Offer calls only fill m_inbox under
 * m_mutex and wake that thread. Each round of Run swaps the inbox out, applies it in Handle,
 * publishes what is due while connected, and saves how far the broker has acknowledged each log.
 * The log slots, the in-flight map and the rate tokens belong to that thread and are used without
 * the lock; Start fills the slots before the thread exists. Finish must join the thread before it
 * says "offline" and stops the client.
 */
#include "mqtt/CStationPublisher.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "leq/LogRecord.h"
#include "mqtt/HomeAssistantDiscovery.h"
#include "mqtt/MqttNames.h"
#include "mqtt/RecordMessage.h"

namespace quorvant::mqtt {

namespace {

using Clock = std::chrono::steady_clock;

// Even with nothing new the loop wakes at this pace, so a held-back live reading or a due state
// save gets its turn.
constexpr auto kIdleWait = std::chrono::milliseconds(250);
// Used while records are pending. At the default 500 records a second, one such wait earns about
// 2.5 tokens, so a replay moves in small steps.
constexpr auto kBusyWait = std::chrono::milliseconds(5);
constexpr auto kOfflineAckWait = std::chrono::milliseconds(2000);

bool Fail(std::string* why, const std::string& text)
{
    if (why != nullptr) {
        *why = text;
    }
    return false;
}

// `bytes` must hold one whole record of the layout that the file's header names. It is copied into
// a struct because a string's buffer promises no alignment for the record type.
std::string EncodeStored(const StationLogFile& file, const std::string& bytes,
                         const RecordOrigin& origin)
{
    if (file.Octave()) {
        OctaveLogRecord record{};
        std::memcpy(&record, bytes.data(), sizeof record);
        return EncodeRecordMessage(record, origin);
    }
    LogRecord record{};
    std::memcpy(&record, bytes.data(), sizeof record);
    return EncodeRecordMessage(record, origin);
}

}  // namespace

CStationPublisher::CStationPublisher(StationPublisherOptions options)
    : m_options(std::move(options)), m_state(m_options.stateFile)
{
    m_client.OnConnection([this](bool connected, const std::string& text) {
        {
            std::lock_guard lock(m_mutex);
            // Changes are queued, not kept as one flag: a drop and a reconnect between two rounds
            // must both be applied, in order.
            m_inbox.connection.push_back(connected);
            m_notes.push_back("MQTT: " + text);
            m_counters.connectionProblem = connected ? std::string() : text;
        }
        m_wake.notify_all();
    });
    m_client.OnPublished([this](int messageId) {
        {
            std::lock_guard lock(m_mutex);
            m_inbox.acks.push_back(messageId);
        }
        m_wake.notify_all();
        // Finish waits on m_progress for the acknowledgement of "offline" when the publishing
        // thread has already ended, so this callback has to signal it itself.
        m_progress.notify_all();
    });
    m_client.OnMessage([this](const std::string& topic, const std::string& payload, bool) {
        {
            std::lock_guard lock(m_mutex);
            if (topic == kHomeAssistantStatusTopic) {
                // Once set, the wish stays until the next round takes it, even if another payload
                // follows. Messages on topics other than this one are taken as a collector's want.
                m_inbox.rediscover = m_inbox.rediscover || payload == "online";
            } else {
                m_inbox.wants.push_back(payload);
            }
        }
        m_wake.notify_all();
    });
}

CStationPublisher::~CStationPublisher()
{
    {
        // The flag is set under the lock, so the thread cannot check it, miss the change and then
        // sleep through the notification. After Finish the thread is no longer joinable and the
        // join is skipped. The client stops last because the final round may still publish through
        // it.
        std::lock_guard lock(m_mutex);
        m_inbox.stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_client.Stop();
}

bool CStationPublisher::Start(const MqttConnection& connection, std::string* why)
{
    std::string reason;
    if (!IsValidStationName(m_options.station, &reason)) {
        return Fail(why,
                    "the station name \"" + m_options.station + "\" cannot be used: " + reason);
    }
    if (!IsValidMqttPrefix(m_options.prefix, &reason)) {
        return Fail(why, "the MQTT prefix \"" + m_options.prefix + "\" cannot be used: " + reason);
    }
    if (!m_state.Load(&reason)) {
        // An unreadable replay state does not keep the station from starting; the user is only
        // told.
        Note(reason);
    }
    RestoreState();
    // Leftovers of an earlier run must count as undrained from the start, or a Finish soon after
    // would not wait for them.
    m_drained = Drained();
    MqttConnection withWill = connection;
    // If the connection breaks without a goodbye, the broker itself publishes this retained
    // "offline". The topic has to be the one where Connected says "online", so that one replaces
    // the other.
    withWill.willTopic = Topic(m_options.prefix, m_options.station, "availability");
    withWill.willPayload = "offline";
    withWill.willRetain = true;
    m_client.Subscribe(Topic(m_options.prefix, m_options.station, "want"), 1, nullptr);
    if (m_options.discovery) {
        m_client.Subscribe(kHomeAssistantStatusTopic, 1, nullptr);
    }
    if (!m_client.Start(withWill, why)) {
        return false;
    }
    // The token refill measures from here. Left at the clock's epoch, the first round would see a
    // huge elapsed time and fill the bucket at once.
    m_lastRefill = Clock::now();
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CStationPublisher::LogGrew(const std::string& givenPath)
{
    // The state names files absolutely: the next run may start in another folder.
    std::error_code ignored;
    const std::string path = std::filesystem::absolute(givenPath, ignored).string();
    {
        std::lock_guard lock(m_mutex);
        // One entry per path is enough, since Grown counts the whole file again however many
        // records were added.
        if (std::find(m_inbox.grown.begin(), m_inbox.grown.end(), path) == m_inbox.grown.end()) {
            m_inbox.grown.push_back(path);
        }
        // Cleared here and not first in the next round, so that a Finish called right after this
        // does not see an old "drained" and leave too early.
        m_drained = false;
    }
    m_wake.notify_all();
}

void CStationPublisher::OfferLive(std::string json)
{
    {
        std::lock_guard lock(m_mutex);
        // A reading not yet taken by the publishing thread is replaced: only the newest one
        // matters.
        m_inbox.live = std::move(json);
    }
    m_wake.notify_all();
}

void CStationPublisher::OfferStatus(std::string json)
{
    {
        std::lock_guard lock(m_mutex);
        m_inbox.status = std::move(json);
    }
    m_wake.notify_all();
}

std::vector<std::string> CStationPublisher::TakeNotes()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> notes;
    notes.swap(m_notes);
    return notes;
}

CStationPublisher::Counters CStationPublisher::CurrentCounters() const
{
    std::lock_guard lock(m_mutex);
    return m_counters;
}

bool CStationPublisher::Finish(std::chrono::milliseconds timeout)
{
    if (!m_thread.joinable()) {
        m_client.Stop();
        return false;
    }
    bool drained = false;
    {
        std::unique_lock lock(m_mutex);
        // The wait ends when all is acknowledged or the client is known to be disconnected. While
        // the first attempt is still open, m_connectionKnown is false and the wait goes on. The
        // second test of m_drained tells a true drain from a lost connection.
        drained = m_progress.wait_for(lock, timeout, [this] {
            return m_drained || (m_connectionKnown && !m_counters.connected);
        }) && m_drained;
        m_inbox.stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    // Goodbye: a disconnect keeps the broker from sending the last will, so "offline" is said.
    int offline = 0;
    if (m_client.IsConnected() &&
        m_client.Publish(Topic(m_options.prefix, m_options.station, "availability"), "offline", 1,
                         true, &offline, nullptr)) {
        std::unique_lock lock(m_mutex);
        // With the thread joined, nobody swaps the inbox out any more, so the acknowledgement
        // stays in m_inbox.acks. One that came before this wait is found as well, because the
        // condition is checked before sleeping.
        m_progress.wait_for(lock, kOfflineAckWait, [&] {
            return std::find(m_inbox.acks.begin(), m_inbox.acks.end(), offline) !=
                   m_inbox.acks.end();
        });
    }
    m_client.Stop();
    return drained;
}

void CStationPublisher::Run()
{
    for (;;) {
        Inbox inbox;
        {
            std::unique_lock lock(m_mutex);
            // Unacknowledged records count as busy too, so the short wait also applies while only
            // acknowledgements are outstanding.
            const bool busy = m_connected && !m_drained;
            m_wake.wait_for(lock, busy ? kBusyWait : kIdleWait, [this] {
                return m_inbox.stop || !m_inbox.acks.empty() || !m_inbox.grown.empty() ||
                       !m_inbox.connection.empty() || !m_inbox.wants.empty() ||
                       m_inbox.rediscover || m_inbox.live || m_inbox.status;
            });
            // Taking the whole inbox at once keeps the lock short: file reads and publishing below
            // run without it, and callers do not wait for them.
            std::swap(inbox, m_inbox);
        }
        Handle(inbox);
        if (m_connected) {
            PublishRecords();
            PublishLive();
            PublishStatus();
        }
        // The round that saw `stop` saves without regard to the save interval, because no later
        // round will.
        SaveState(inbox.stop);
        {
            std::lock_guard lock(m_mutex);
            // A log that grew during this round is not in the slots' counts yet. Without the
            // second test, the false that LogGrew set would be overwritten with true.
            m_drained = Drained() && m_inbox.grown.empty();
            m_counters.connected = m_connected;
            m_counters.recordsWaiting = Waiting();
            // Set together with m_counters.connected, after the change was handled. Otherwise
            // Finish could see a known connection that still reads as disconnected, and give up.
            m_connectionKnown = m_connectionKnown || !inbox.connection.empty();
            m_counters.attempted = m_connectionKnown;
        }
        m_progress.notify_all();
        if (inbox.stop) {
            return;
        }
    }
}

void CStationPublisher::Handle(Inbox& inbox)
{
    // Connection changes go before acknowledgements. An id acknowledged before a drop then finds
    // the in-flight map empty and cannot be mistaken for a message of the new connection; its
    // record is simply sent again.
    for (const bool connected : inbox.connection) {
        if (connected) {
            Connected();
        } else {
            m_connected = false;
            m_inFlight.clear();
            m_pendingLive.reset();
        }
    }
    for (const int id : inbox.acks) {
        Acknowledged(id);
    }
    for (const std::string& path : inbox.grown) {
        Grown(path);
    }
    for (const std::string& json : inbox.wants) {
        Want(json);
    }
    if (inbox.live) {
        m_pendingLive = std::move(inbox.live);
    }
    // An unchanged status is not sent again, since it is retained at the broker.
    if (inbox.status && *inbox.status != m_status) {
        m_status = std::move(*inbox.status);
        m_statusSent = false;
    }
    // While disconnected the wish can be dropped, because Connected publishes the configs anyway.
    if (inbox.rediscover && m_connected && m_options.discovery) {
        PublishDiscovery();
    }
}

// A new connection starts from what the broker acknowledged: what was in flight may be lost.
void CStationPublisher::Connected()
{
    m_connected = true;
    m_inFlight.clear();
    for (auto& slot : m_slots) {
        // With acked at 10 and next at 14, records 10 to 13 go out again. A collector must
        // therefore expect the same log id and index more than once.
        slot->next = slot->acked;
        slot->announced = false;
        Recount(*slot);
    }
    Publish("availability", "online", 1, true);
    if (m_options.discovery) {
        PublishDiscovery();
    }
    m_statusSent = false;
}

void CStationPublisher::Acknowledged(int messageId)
{
    const auto found = m_inFlight.find(messageId);
    // Ids of messages that are not records, such as the status, end here, as do those from before
    // a reconnect.
    if (found == m_inFlight.end()) {
        return;
    }
    const InFlight done = found->second;
    m_inFlight.erase(found);
    LogSlot* slot = SlotById(done.logId);
    {
        std::lock_guard lock(m_mutex);
        ++m_counters.recordsAcknowledged;
    }
    // The slot may have been dropped meanwhile, and a replay asked for by a collector acknowledges
    // indexes below the prefix. Neither may move the saved position.
    if (slot == nullptr || done.index < slot->acked) {
        return;
    }
    slot->ackedAhead.insert(done.index);
    // Acknowledgements may come out of order, and only a gapless prefix may be saved. With acked
    // at 5, indexes 6 and 7 wait in the set; when 5 arrives, the loop takes all three and acked
    // becomes 8. Testing with <= also clears entries the prefix has already passed.
    while (!slot->ackedAhead.empty() && *slot->ackedAhead.begin() <= slot->acked) {
        if (*slot->ackedAhead.begin() == slot->acked) {
            ++slot->acked;
        }
        slot->ackedAhead.erase(slot->ackedAhead.begin());
    }
    if (CReplayState::Log* log = m_state.FindById(slot->logId)) {
        log->acked = slot->acked;
        m_stateDirty = true;
    }
}

void CStationPublisher::Grown(const std::string& path)
{
    for (auto& slot : m_slots) {
        if (slot->file.Path() == path) {
            Recount(*slot);
            return;
        }
    }
    auto slot = std::make_unique<LogSlot>();
    std::string why;
    if (!slot->file.Open(path, &why)) {
        NoteOnce(why + "; its records are not published");
        return;
    }
    // The recorder may still set the start time, and with it the log's id, until the first
    // record is written: the log is taken up with the growth that brings it.
    std::uint64_t count = 0;
    if (!slot->file.CountRecords(&count, &why) || count == 0) {
        return;
    }
    slot->logId = MakeLogId(slot->file.Header().startTime, slot->file.BaseName());
    // A log of that name seen before under another id (a new log in a reused file name)
    // replaces it.
    m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(),
                                 [&](const auto& other) { return other->file.Path() == path; }),
                  m_slots.end());
    const CReplayState::Log& known = m_state.Track(slot->logId, path);
    // Publishing resumes at the position the replay state holds for this id, not at the start of
    // the file.
    slot->acked = known.acked;
    slot->next = known.acked;
    m_stateDirty = true;
    Recount(*slot);
    m_slots.push_back(std::move(slot));
    if (m_slots.size() > CReplayState::kMaxLogs) {
        // The front is the oldest log. Acknowledgements still due for it find no slot later and
        // are ignored.
        m_slots.erase(m_slots.begin());
    }
}

void CStationPublisher::Want(const std::string& json)
{
    WantMessage want;
    std::string why;
    if (!DecodeWantMessage(json, &want, &why)) {
        NoteOnce("MQTT: a want message was ignored: " + why);
        return;
    }
    for (const auto& [logId, first] : want.logs) {
        LogSlot* slot = SlotById(logId);
        if (slot == nullptr) {
            NoteOnce("MQTT: the collector wants log " + logId + " from record " +
                     std::to_string(first) + "; this station no longer has that log");
            continue;
        }
        Recount(*slot);
        // A want only moves `next` back; records from `next` on are going out anyway. With 100
        // records all sent, a want from 40 sends 40 to 99 again, while acked stays at 100 and the
        // saved position does not change.
        if (first < slot->next && first < slot->count) {
            Note("MQTT: the collector wants log " + logId + " from record " +
                 std::to_string(first) + "; replaying it");
            slot->next = first;
        }
    }
}

void CStationPublisher::Recount(LogSlot& slot)
{
    std::uint64_t count = 0;
    std::string why;
    if (slot.file.CountRecords(&count, &why)) {
        slot.count = count;
        // Should the file hold fewer records than before, `next` is pulled back to its end. If
        // counting fails, the old count stays in use.
        slot.next = std::min(slot.next, count);
    } else {
        NoteOnce(why);
    }
}

CStationPublisher::LogSlot* CStationPublisher::SlotById(const std::string& logId)
{
    for (auto& slot : m_slots) {
        if (slot->logId == logId) {
            return slot.get();
        }
    }
    return nullptr;
}

// The logs of earlier runs that still have records the broker never acknowledged.
void CStationPublisher::RestoreState()
{
    std::vector<std::string> gone;
    for (const CReplayState::Log& log : m_state.Logs()) {
        auto slot = std::make_unique<LogSlot>();
        std::string why;
        if (!slot->file.Open(log.path, &why)) {
            Note("MQTT: " + why + "; its unpublished records cannot be replayed");
            gone.push_back(log.logId);
            continue;
        }
        slot->logId = log.logId;
        slot->acked = log.acked;
        slot->next = log.acked;
        Recount(*slot);
        if (slot->count > slot->acked) {
            Note("MQTT: " + std::to_string(slot->count - slot->acked) + " record(s) of " +
                 slot->file.BaseName() + " were not acknowledged by the broker; replaying them");
        }
        // Logs with nothing waiting get a slot too, so that a collector's want can still find
        // them.
        m_slots.push_back(std::move(slot));
    }
    // Forgotten only after the loop, so that the list is not changed while it is walked.
    for (const std::string& id : gone) {
        m_state.Forget(id);
    }
}

void CStationPublisher::PublishRecords()
{
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - m_lastRefill).count();
    m_lastRefill = now;
    const double burst = static_cast<double>(m_options.inFlightWindow);
    // A token bucket: 0.1 s at 500 records a second adds 50 tokens, and the in-flight window (64
    // by default) is the cap, so a long pause does not earn a larger burst.
    m_tokens = std::min(burst, m_tokens + elapsed * m_options.replayRecordsPerSecond);
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        LogSlot& slot = *m_slots[i];
        const bool newest = i + 1 == m_slots.size();
        // The newest log is announced even when it has nothing to send, an older one only when
        // records of it are about to go out.
        if (!slot.announced && (newest || slot.next < slot.count)) {
            Announce(slot);
        }
        while (slot.next < slot.count && m_inFlight.size() < m_options.inFlightWindow &&
               m_tokens >= 1.0) {
            // On failure `next` has not moved, so the following round tries the same record again.
            if (!PublishRecord(slot)) {
                return;
            }
            m_tokens -= 1.0;
        }
        // Older logs are caught up before newer ones go on.
        if (slot.next < slot.count) {
            return;
        }
    }
}

bool CStationPublisher::PublishRecord(LogSlot& slot)
{
    std::string bytes;
    std::string why;
    if (!slot.file.ReadRecord(slot.next, &bytes, &why)) {
        NoteOnce("MQTT: " + why);
        return false;
    }
    const RecordOrigin origin{m_options.station, slot.logId, slot.next,
                              slot.file.Header().startTime};
    int id = 0;
    if (!Publish("record", EncodeStored(slot.file, bytes, origin), 1, false, &id)) {
        return false;
    }
    // The acknowledgement cannot overtake this entry: the callback only queues the id, and this
    // same thread looks it up in a later round.
    m_inFlight[id] = InFlight{slot.logId, slot.next};
    ++slot.next;
    std::lock_guard lock(m_mutex);
    ++m_counters.recordsPublished;
    return true;
}

void CStationPublisher::Announce(LogSlot& slot)
{
    const LogMessage message = MakeLogMessage(m_options.station, slot.file.BaseName(),
                                              slot.file.Header(), slot.file.Info());
    // A failed announcement leaves the flag false and is tried again next round.
    slot.announced = Publish("log/" + slot.logId, EncodeLogMessage(message), 1, true);
}

void CStationPublisher::PublishLive()
{
    const auto now = Clock::now();
    // A reading that comes too early stays pending, and a newer one may replace it before the
    // interval is over. Once due it is dropped whether or not the publish succeeds.
    if (m_pendingLive && now - m_lastLive >= m_options.liveInterval) {
        Publish("live", *m_pendingLive, 0, false);
        m_pendingLive.reset();
        m_lastLive = now;
    }
}

void CStationPublisher::PublishStatus()
{
    if (!m_statusSent && !m_status.empty()) {
        m_statusSent = Publish("status", m_status, 1, true);
    }
}

void CStationPublisher::PublishDiscovery()
{
    for (const DiscoveryMessage& message :
         HomeAssistantDiscovery(kHomeAssistantPrefix, m_options.prefix, m_options.station)) {
        std::string why;
        // Goes to the client directly, because Publish would put the topic under the station's own
        // prefix.
        if (!m_client.Publish(message.topic, message.payload, 1, true, nullptr, &why)) {
            NoteOnce("MQTT: " + why);
            return;
        }
    }
}

void CStationPublisher::SaveState(bool now)
{
    const auto time = Clock::now();
    if (!m_stateDirty || (!now && time - m_lastSave < m_options.stateSaveInterval)) {
        return;
    }
    std::string why;
    if (m_state.Save(&why)) {
        m_stateDirty = false;
    } else {
        NoteOnce("MQTT: " + why);
    }
    // Also set after a failure, so a disk that refuses the write is tried once per interval and
    // not in every round.
    m_lastSave = time;
}

bool CStationPublisher::Drained() const
{
    return std::all_of(m_slots.begin(), m_slots.end(), [](const auto& slot) {
        // Both tests are needed: during a replay for a collector acked is already at the end, and
        // only `next` shows that records are still to go.
        return slot->acked >= slot->count && slot->next >= slot->count;
    });
}

std::uint64_t CStationPublisher::Waiting() const
{
    std::uint64_t waiting = 0;
    for (const auto& slot : m_slots) {
        // The counts are unsigned, so a file now shorter than its acknowledged prefix must give 0
        // and not wrap around.
        waiting += slot->count > slot->acked ? slot->count - slot->acked : 0;
    }
    return waiting;
}

bool CStationPublisher::Publish(const std::string& leaf, const std::string& payload, int qos,
                                bool retain, int* messageId)
{
    std::string why;
    if (!m_client.Publish(Topic(m_options.prefix, m_options.station, leaf), payload, qos, retain,
                          messageId, &why)) {
        // A lost connection is told by the client itself.
        if (qos > 0 && m_client.IsConnected()) {
            NoteOnce("MQTT: " + why);
        }
        return false;
    }
    return true;
}

void CStationPublisher::Note(const std::string& text)
{
    // Takes m_mutex, which is not recursive, so neither this nor NoteOnce may be called with it
    // held.
    std::lock_guard lock(m_mutex);
    m_notes.push_back(text);
}

// A failure that repeats with every record is told once, until another one comes.
void CStationPublisher::NoteOnce(const std::string& text)
{
    // m_lastNote has no lock: it is used by the publishing thread, and by Start before that thread
    // exists.
    if (text != m_lastNote) {
        m_lastNote = text;
        Note(text);
    }
}

}  // namespace quorvant::mqtt
