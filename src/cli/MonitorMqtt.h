#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/MqttOptions.h"
#include "mqtt/CStationPublisher.h"
#include "remote/IRemoteSource.h"

namespace quorvant {
class CMonitorEngine;
}

namespace quorvant::cli {

// The MQTT publishing of `monitor --mqtt`: tells the publisher of each record the log gained,
// hands it the live reading and the status on a timer of the event loop, and prints what the
// publisher has to say (the broker's state) on stderr. Nothing here waits on the network.
class CMonitorMqtt {
public:
    CMonitorMqtt(const MqttOptions& options, const CMonitorEngine& engine,
                 const remote::IRemoteSource& source, std::ostream& err);

    // Starts the client and the timer; false with the reason on `err`.
    bool Start();
    // After each log start and each record: the log at its path grew.
    void Follow(const std::string& logPath);
    // Waits a little for what is not acknowledged yet, says "offline", disconnects.
    void Finish();

private:
    void Tick();
    std::string StatusText(const remote::RemoteLive& live) const;
    void PrintNotes();

    const MqttOptions& m_options;
    const CMonitorEngine& m_engine;
    const remote::IRemoteSource& m_source;
    std::ostream& m_err;
    mqtt::CStationPublisher m_publisher;
    QObject m_context;
    QTimer m_timer;
    std::uint64_t m_lastReading = 0;
    int m_ticksSinceStatus = 0;
    std::uint64_t m_quietTicks = 0;
    std::string m_lastStatusLog;
};

}  // namespace quorvant::cli
