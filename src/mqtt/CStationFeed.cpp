#include "mqtt/CStationFeed.h"

#include "core/JsonObject.h"
#include "leq/CLiveLog.h"
#include "monitor/CMonitorEngine.h"
#include "remote/RemoteJson.h"

namespace quorvant::mqtt {

namespace {

constexpr int kTickMs = 500;
// The status goes out every this many ticks, and at once when the log starts or stops.
constexpr int kStatusTicks = 20;
// No reading for this long and the status says readings do not arrive.
constexpr std::uint64_t kFreshTicks = 10;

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

CStationFeed::CStationFeed(StationPublisherOptions options, const CMonitorEngine& engine,
                           const remote::IRemoteSource& source)
    : m_station(options.station),
      m_engine(engine),
      m_source(source),
      m_publisher(std::move(options))
{
}

bool CStationFeed::Start(const MqttConnection& connection, std::string* why)
{
    if (!m_publisher.Start(connection, why)) {
        return false;
    }
    PassNotes();
    QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { Tick(); });
    m_timer.start(kTickMs);
    m_ticking = true;
    return true;
}

void CStationFeed::Follow(const std::string& logPath)
{
    m_publisher.LogGrew(logPath);
}

void CStationFeed::StopTicking()
{
    if (!m_ticking) {
        return;
    }
    m_timer.stop();
    m_ticking = false;
    Tick();
}

void CStationFeed::Finish(std::chrono::milliseconds wait)
{
    StopTicking();
    m_publisher.Finish(wait);
}

void CStationFeed::Tick()
{
    FollowLiveLog();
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
    PassNotes();
}

// A record is in the file once the log counts it (both happen under the log's lock), so a count
// that moved is enough to publish from, whoever else is told of records.
void CStationFeed::FollowLiveLog()
{
    const CLiveLog& log = m_source.Log();
    std::string path;
    std::size_t count = 0;
    {
        CMutexLocker lock(log);
        path = log.Path();
        count = log.RecordCount();
    }
    // The last record of a log comes as it stops, so a stopped log is still looked at.
    if (!path.empty() && (path != m_followedPath || count != m_followedCount)) {
        m_followedPath = path;
        m_followedCount = count;
        m_publisher.LogGrew(path);
    }
}

// The remote view's status object with the station and its health added; the profile's raised
// rules are in it already.
std::string CStationFeed::StatusText(const remote::RemoteLive& live) const
{
    const CLiveLog& log = m_source.Log();
    std::string base;
    {
        CMutexLocker lock(log);
        base = remote::StatusJson(live, log, log.IsLive(), m_quietTicks < kFreshTicks);
    }
    base.pop_back();
    return base + ",\"station\":" + JsonObject::Quoted(m_station) +
           ",\"health\":" + HealthJson(m_engine.Health()) + "}";
}

void CStationFeed::PassNotes()
{
    for (const std::string& note : m_publisher.TakeNotes()) {
        if (m_onNote) {
            m_onNote(note);
        }
    }
}

}  // namespace quorvant::mqtt
