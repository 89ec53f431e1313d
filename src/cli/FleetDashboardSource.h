#pragma once

#include <cstdint>

#include "mqtt/CFleetCollector.h"
#include "remote/IFleetSource.h"

namespace quorvant::cli {

// The fleet dashboard's view of the collector: its stations, each live while it publishes and
// stale after `staleAfterSeconds` of silence, and the recent records of each station's newest
// archived log.
class CFleetDashboardSource : public remote::IFleetSource {
public:
    static constexpr std::size_t kMaxRecordsPerAnswer = 3600;

    CFleetDashboardSource(const mqtt::CFleetCollector& collector, std::int64_t staleAfterSeconds)
        : m_collector(collector), m_staleAfter(staleAfterSeconds)
    {
    }

    std::string StationsJson() const override;
    bool RecordsJson(const std::string& station, std::int64_t since,
                     std::string* json) const override;

private:
    const mqtt::CFleetCollector& m_collector;
    std::int64_t m_staleAfter;
};

}  // namespace quorvant::cli
