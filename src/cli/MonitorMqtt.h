#pragma once

#include <ostream>
#include <string>

#include "cli/MqttOptions.h"
#include "mqtt/CStationFeed.h"

namespace quorvant {
class CMonitorEngine;
}

namespace quorvant::cli {

// The MQTT publishing of `monitor --mqtt`: the station feed on the run's engine with the
// command line's broker and names, printing what the publisher has to say (the broker's state)
// on stderr.
class CMonitorMqtt {
public:
    CMonitorMqtt(const MqttOptions& options, const CMonitorEngine& engine,
                 const remote::IRemoteSource& source, std::ostream& err);

    // Starts the client and the timer; false with the reason on `err`.
    bool Start();
    // After each log start and each record: the log at its path grew.
    void Follow(const std::string& logPath) { m_feed.Follow(logPath); }
    // Waits a little for what is not acknowledged yet, says "offline", disconnects.
    void Finish();

private:
    void Print(const std::string& note);

    const MqttOptions& m_options;
    std::ostream& m_err;
    mqtt::CStationFeed m_feed;
};

}  // namespace quorvant::cli
