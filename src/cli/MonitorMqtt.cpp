#include "cli/MonitorMqtt.h"

#include <chrono>

#include "core/JsonObject.h"
#include "leq/CLiveLog.h"
#include "monitor/CMonitorEngine.h"
#include "remote/RemoteJson.h"

namespace quorvant::cli {

namespace {

constexpr int kTickMs = 500;
constexpr int kReconnectMaxSeconds = 10;
// The status goes out every this many ticks, and at once when the log starts or stops.
constexpr int kStatusTicks = 20;
// What the broker has not acknowledged at the end is published by the next run.
constexpr auto kFinishWait = std::chrono::seconds(10);
// No reading for this long and the status says readings do not arrive.
constexpr std::uint64_t kFreshTicks = 10;

mqtt::StationPublisherOptions PublisherOptions(const MqttOptions& options)
{
    mqtt::StationPublisherOptions publisher;
    publisher.prefix = options.prefix;
    publisher.station = options.station;
    publisher.stateFile = options.stateFile;
    publisher.discovery = options.discovery;
    return publisher;
}

std::string HealthJson(const MonitorHealth& health)
{
    return JsonObject()
        .Add("readingsLost", health.readingsLost)
        .Add("logWriteFailing", health.logWriteFailing)
        .Add("readingLosses", health.readingLosses)
        .Add("writeFailures", health.writeFailures)
        .Text();
}

}  // namespace

CMonitorMqtt::CMonitorMqtt(const MqttOptions& options, const CMonitorEngine& engine,
                           const remote::IRemoteSource& source, std::ostream& err)
    : m_options(options),
      m_engine(engine),
      m_source(source),
      m_err(err),
      m_publisher(PublisherOptions(options))
{
}

bool CMonitorMqtt::Start()
{
    mqtt::MqttConnection connection = MqttConnectionOf(m_options);
    // A broker back after an outage is found again within this long.
    connection.reconnectMaxSeconds = kReconnectMaxSeconds;
    std::string why;
    if (!m_publisher.Start(connection, &why)) {
        m_err << "quorvant-cli: --mqtt: " << why << std::endl;
        return false;
    }
    PrintNotes();
    QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { Tick(); });
    m_timer.start(kTickMs);
    return true;
}

void CMonitorMqtt::Follow(const std::string& logPath)
{
    m_publisher.LogGrew(logPath);
}

void CMonitorMqtt::Finish()
{
    m_timer.stop();
    Tick();
    m_publisher.Finish(kFinishWait);
    PrintNotes();
}

void CMonitorMqtt::Tick()
{
    const remote::RemoteLive live = m_source.Live();
    if (live.readingCount != m_lastReading) {
        m_lastReading = live.readingCount;
        m_quietTicks = 0;
        m_publisher.OfferLive(remote::ReadingJson(live));
    } else {
        ++m_quietTicks;
    }
    // The log's part changes when it starts or stops: then the status goes at once.
    const std::string status = StatusText(live);
    const std::string logPart = m_source.Log().IsLive() ? "running" : "stopped";
    if (++m_ticksSinceStatus >= kStatusTicks || logPart != m_lastStatusLog) {
        m_publisher.OfferStatus(status);
        m_ticksSinceStatus = 0;
        m_lastStatusLog = logPart;
    }
    PrintNotes();
}

std::string CMonitorMqtt::StatusText(const remote::RemoteLive& live) const
{
    const CLiveLog& log = m_source.Log();
    std::string base;
    {
        CMutexLocker lock(log);
        base = remote::StatusJson(live, log, log.IsLive(), m_quietTicks < kFreshTicks);
    }
    // StatusJson's object (which holds the profile's raised alarms) with the station and its
    // health added.
    base.pop_back();
    return base + ",\"station\":" + JsonObject::Quoted(m_options.station) +
           ",\"health\":" + HealthJson(m_engine.Health()) + "}";
}

void CMonitorMqtt::PrintNotes()
{
    for (const std::string& note : m_publisher.TakeNotes()) {
        m_err << "quorvant-cli: " << note << std::endl;
    }
}

}  // namespace quorvant::cli
