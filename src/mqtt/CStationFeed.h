#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mqtt/CStationPublisher.h"
#include "remote/IRemoteSource.h"

namespace quorvant {
class CMonitorEngine;
}

namespace quorvant::mqtt {

// A station's publishing as the headless monitor and the desktop program both do it: follows the
// live log (each start and record, also found on its own timer), hands the publisher the live
// reading and the status with the station's health and its limit profile's alarms, and passes on
// what the publisher has to say. Runs on the thread of the engine's event loop; nothing here
// waits on the network.
class CStationFeed {
public:
    using NoteHandler = std::function<void(const std::string& note)>;

    CStationFeed(StationPublisherOptions options, const CMonitorEngine& engine,
                 const remote::IRemoteSource& source);

    // Told, on the event loop's thread, of each line the publisher has for the user.
    void SetNoteHandler(NoteHandler handler) { m_onNote = std::move(handler); }
    // Starts the publisher and the timer; false with the reason.
    bool Start(const MqttConnection& connection, std::string* why);
    // The log at `logPath` started or gained a record: published without waiting for the timer.
    void Follow(const std::string& logPath);
    // Stops the timer after a last round; on the event loop's thread.
    void StopTicking();
    // StopTicking, then waits up to `wait` for what is not acknowledged yet, says "offline" and
    // disconnects. After StopTicking it may run on a worker thread. Lines left are in TakeNotes.
    void Finish(std::chrono::milliseconds wait);

    std::vector<std::string> TakeNotes() { return m_publisher.TakeNotes(); }
    CStationPublisher::Counters Counters() const { return m_publisher.CurrentCounters(); }

private:
    void Tick();
    void FollowLiveLog();
    std::string StatusText(const remote::RemoteLive& live) const;
    void PassNotes();

    std::string m_station;
    const CMonitorEngine& m_engine;
    const remote::IRemoteSource& m_source;
    CStationPublisher m_publisher;
    NoteHandler m_onNote;
    QObject m_context;
    QTimer m_timer;
    bool m_ticking = false;
    std::uint64_t m_lastReading = 0;
    int m_ticksSinceStatus = 0;
    std::uint64_t m_quietTicks = 0;
    std::string m_lastStatusLog;
    std::string m_followedPath;
    std::size_t m_followedCount = 0;
};

}  // namespace quorvant::mqtt
