#include "cli/MonitorMqtt.h"

#include <chrono>

namespace quorvant::cli {

namespace {

constexpr int kReconnectMaxSeconds = 10;
// What the broker has not acknowledged at the end is published by the next run.
constexpr auto kFinishWait = std::chrono::seconds(10);

mqtt::StationPublisherOptions PublisherOptions(const MqttOptions& options)
{
    mqtt::StationPublisherOptions publisher;
    publisher.prefix = options.prefix;
    publisher.station = options.station;
    publisher.stateFile = options.stateFile;
    publisher.discovery = options.discovery;
    return publisher;
}

}  // namespace

CMonitorMqtt::CMonitorMqtt(const MqttOptions& options, const CMonitorEngine& engine,
                           const remote::IRemoteSource& source, std::ostream& err)
    : m_options(options), m_err(err), m_feed(PublisherOptions(options), engine, source)
{
    m_feed.SetNoteHandler([this](const std::string& note) { Print(note); });
}

bool CMonitorMqtt::Start()
{
    mqtt::MqttConnection connection = MqttConnectionOf(m_options);
    // A broker back after an outage is found again within this long.
    connection.reconnectMaxSeconds = kReconnectMaxSeconds;
    std::string why;
    if (!m_feed.Start(connection, &why)) {
        m_err << "quorvant-cli: --mqtt: " << why << std::endl;
        return false;
    }
    return true;
}

void CMonitorMqtt::Finish()
{
    m_feed.Finish(kFinishWait);
    for (const std::string& note : m_feed.TakeNotes()) {
        Print(note);
    }
}

void CMonitorMqtt::Print(const std::string& note)
{
    m_err << "quorvant-cli: " << note << std::endl;
}

}  // namespace quorvant::cli
