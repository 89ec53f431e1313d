#include "cli/FleetDashboardSource.h"

#include <chrono>

#include "mqtt/FleetJson.h"

namespace quorvant::cli {

std::string CFleetDashboardSource::StationsJson() const
{
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    return mqtt::StationsJson(m_collector.Stations(), now, m_staleAfter);
}

bool CFleetDashboardSource::RecordsJson(const std::string& station, std::int64_t since,
                                        std::string* json) const
{
    if (!m_collector.Knows(station)) {
        return false;
    }
    const std::string path = m_collector.NewestLogPath(station);
    std::string why;
    // A station without a log yet, or whose file cannot be read now, has no curve to draw.
    if (path.empty() || !mqtt::RecentRecordsJson(path, since, kMaxRecordsPerAnswer, json, &why)) {
        *json = "[]";
    }
    return true;
}

}  // namespace quorvant::cli
