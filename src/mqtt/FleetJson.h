#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mqtt/CFleetCollector.h"

namespace quorvant::mqtt {

// How a station stands on the dashboard: "live" while it publishes, "stale" once nothing came
// for `staleAfter` seconds (or nothing ever came live), "offline" when it said so (its last
// will included). `since` is when it went quiet, 0 when not known.
struct StationStanding {
    const char* state = "live";
    std::int64_t since = 0;
};
StationStanding StandingOf(const FleetStation& station, std::int64_t now, std::int64_t staleAfter);

// The stations as the dashboard's API gives them: one JSON array of objects.
std::string StationsJson(const std::vector<FleetStation>& stations, std::int64_t now,
                         std::int64_t staleAfter);

// The newest records, at most `max`, of the archived log at `path` that end after `since`
// (seconds since 1970), as a JSON array of {t, utc, level, leq, lafmax}, oldest first. False with
// `why` when the file cannot be read.
bool RecentRecordsJson(const std::string& path, std::int64_t since, std::size_t max,
                       std::string* json, std::string* why);

}  // namespace quorvant::mqtt
