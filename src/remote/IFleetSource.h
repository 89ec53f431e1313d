#pragma once

#include <cstdint>
#include <string>

namespace quorvant::remote {

// What the fleet dashboard shows, as its API gives it. Called on the server's thread; an
// implementation reads the collector's state under its own lock and never waits on the network.
class IFleetSource {
public:
    virtual ~IFleetSource() = default;

    // Every station known, as a JSON array.
    virtual std::string StationsJson() const = 0;
    // The station's recent records ending after `since` (seconds since 1970, -1: all kept for
    // the curve), as a JSON array. False when no station has that name.
    virtual bool RecordsJson(const std::string& station, std::int64_t since,
                             std::string* json) const = 0;
};

}  // namespace quorvant::remote
