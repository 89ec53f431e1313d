#pragma once

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "FleetArchiveFiles.h"
#include "LoadStation.h"

namespace quorvant::bench {

// The load generator's stations ("load 0000", ...), driven together from one thread.
//
// libmosquitto's loop waits with select(), which takes no descriptor above 1023, and each
// client holds three: a process holds at most kMaxStations of them.
class LoadFleet {
public:
    static constexpr std::size_t kMaxStations = 300;

    // Stations `first` .. `first + count - 1`, `maxRecords` each.
    bool Start(const std::string& url, std::size_t first, std::size_t count, std::size_t maxRecords)
    {
        const auto startTime = static_cast<std::uint32_t>(std::time(nullptr));
        for (std::size_t i = first; i < first + count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "load %04zu", i);
            m_stations.push_back(std::make_unique<LoadStation>(std::string(kDefaultMqttPrefix),
                                                               name, startTime, maxRecords));
            std::string why;
            if (!m_stations.back()->Start(url, &why)) {
                std::fprintf(stderr, "load station: %s\n", why.c_str());
                return false;
            }
        }
        const auto connected = [&] {
            return std::count_if(m_stations.begin(), m_stations.end(),
                                 [](const auto& station) { return station->Connected(); });
        };
        if (!test::Eventually([&] { return connected() == static_cast<long>(count); }, 60)) {
            std::fprintf(stderr, "%ld of %zu load stations connected\n", connected(), count);
            for (const auto& station : m_stations) {
                if (!station->Connected()) {
                    std::fprintf(stderr, "%s: %s\n", station->Name().c_str(),
                                 station->LastError().c_str());
                    break;
                }
            }
            return false;
        }
        return true;
    }
    void Stop()
    {
        for (const auto& station : m_stations) {
            station->Stop();
        }
    }

    // Each station ticks twice a second, the stations spread evenly over each half second as
    // independent stations would be; every second tick brings a record. From `start` for
    // `seconds` or until `stop` is set.
    void Drive(std::chrono::steady_clock::time_point start, long seconds,
               const std::atomic<bool>* stop = nullptr)
    {
        const auto half = std::chrono::milliseconds(500);
        const auto count = static_cast<long>(m_stations.size());
        for (long tick = 0; tick < seconds * 2 && !(stop != nullptr && *stop); ++tick) {
            for (long i = 0; i < count; ++i) {
                std::this_thread::sleep_until(start + tick * half + half * i / count);
                m_stations[static_cast<std::size_t>(i)]->Tick(tick % 2 == 0, true);
            }
        }
    }
    // Ticks that only push out what is left (the driver's thread, or after it ended).
    void Flush()
    {
        for (const auto& station : m_stations) {
            station->Tick(false, false);
        }
    }

    std::uint64_t Recorded() const
    {
        std::uint64_t recorded = 0;
        for (const auto& station : m_stations) {
            recorded += station->Recorded();
        }
        return recorded;
    }
    // Records in the archive's files of the load stations.
    std::uint64_t Archived(const std::string& archive) const
    {
        std::uint64_t archived = 0;
        for (const auto& station : m_stations) {
            archived +=
                test::RecordsIn(test::ArchiveFile(archive, station->Name(), station->LogId()));
        }
        return archived;
    }

    // Compares each station's archive file with what it recorded: records missing go to `lost`,
    // records beyond what it recorded, or differing from it, to `wrong`.
    void Check(const std::string& archive, std::uint64_t* lost, std::uint64_t* wrong) const
    {
        for (const auto& station : m_stations) {
            const std::string bytes =
                test::ReadAll(test::ArchiveFile(archive, station->Name(), station->LogId()));
            const std::string expected = station->RecordBytes(station->Recorded());
            const std::size_t held =
                bytes.size() > test::kLogHeaderBytes ? bytes.size() - test::kLogHeaderBytes : 0;
            const std::size_t compared = std::min(held, expected.size());
            *lost += (expected.size() - compared) / sizeof(LogRecord);
            *wrong += (held - compared) / sizeof(LogRecord);
            if (compared > 0 &&
                bytes.compare(test::kLogHeaderBytes, compared, expected, 0, compared) != 0) {
                ++*wrong;
            }
        }
    }

    const std::vector<std::unique_ptr<LoadStation>>& Stations() const { return m_stations; }

private:
    std::vector<std::unique_ptr<LoadStation>> m_stations;
};

}  // namespace quorvant::bench
