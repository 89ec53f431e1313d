// A fleet under load: `mqtt_fleet_load_bench [STATIONS [SECONDS]]` (default 1000 stations for
// 600 s). The stations are a load generator that publishes what a station publishes, one record
// a second and the live reading twice a second each, plus 3 real `monitor --mqtt` processes
// against kestrel-sim; one local Mosquitto; one `quorvant-cli fleet` archiving everything. The
// load stations run in groups, each group a child process with a connection per station.
//
// Figures: records lost and duplicates in the archive (both must be 0), the latency from a
// record's publication to its appearance in the archive's file (p99 <= 1 s), and the
// collector's processor time over the run (<= 0.5 of a core).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FleetBench.h"
#include "LoadFleet.h"
#include "MosquittoBroker.h"
#include "mqtt/MqttNames.h"

namespace {

using namespace quorvant;
using bench::Clock;

constexpr int kRealStations = 3;

// Watches the archive's files of the load stations and takes, for every record that appears,
// the time since it was first published.
class ArchiveWatch {
public:
    ArchiveWatch(const std::string& archive,
                 const std::vector<std::unique_ptr<bench::LoadStation>>& stations)
        : m_stations(stations), m_seen(stations.size(), 0)
    {
        for (const auto& station : stations) {
            m_paths.push_back(test::ArchiveFile(archive, station->Name(), station->LogId()));
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~ArchiveWatch() { Stop(); }

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // Records seen in the archive, over every load station.
    std::uint64_t Seen() const { return m_total.load(); }
    // Per record seen: its index and its latency, seconds.
    std::vector<std::pair<std::uint64_t, double>> Latencies()
    {
        std::lock_guard lock(m_mutex);
        return m_latencies;
    }

private:
    void Run()
    {
        while (!m_stop) {
            Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Poll();
    }
    void Poll()
    {
        for (std::size_t i = 0; i < m_paths.size(); ++i) {
            std::error_code error;
            const auto size = std::filesystem::file_size(m_paths[i], error);
            if (error || size < test::kLogHeaderBytes) {
                continue;
            }
            const std::uint64_t count = (size - test::kLogHeaderBytes) / sizeof(LogRecord);
            const auto now = Clock::now();
            std::lock_guard lock(m_mutex);
            for (std::uint64_t index = m_seen[i]; index < count; ++index) {
                const auto published = m_stations[i]->FirstPublished(index);
                if (published != Clock::time_point{}) {
                    m_latencies.emplace_back(
                        index, std::chrono::duration<double>(now - published).count());
                }
            }
            if (count > m_seen[i]) {
                m_total += count - m_seen[i];
                m_seen[i] = count;
            }
        }
    }

    const std::vector<std::unique_ptr<bench::LoadStation>>& m_stations;
    std::vector<std::string> m_paths;
    std::vector<std::uint64_t> m_seen;
    std::atomic<std::uint64_t> m_total{0};
    std::mutex m_mutex;
    std::vector<std::pair<std::uint64_t, double>> m_latencies;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The latency that `share` of the records did not exceed, seconds.
double Percentile(std::vector<double> latencies, double share)
{
    if (latencies.empty()) {
        return -1.0;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(latencies.size()));
    return latencies[std::min(at, latencies.size() - 1)];
}

struct GroupResult {
    std::uint64_t recorded = 0;
    std::uint64_t lost = 0;
    std::uint64_t wrong = 0;
    bool drained = false;
    std::vector<double> latencies;
    std::vector<double> settled;  // of the records after each station's first seconds
};

// A station's first records meet the collector's first sight of it (its log, its want).
constexpr std::uint64_t kSettledFromIndex = 10;

// One group of load stations, in a child process: drives them from `start` for `seconds`, waits
// until the archive holds all their records and writes what it found to `resultFile`.
int RunGroup(const std::string& url, const std::string& archive, std::size_t first,
             std::size_t count, long seconds, Clock::time_point start,
             const std::string& resultFile)
{
    bench::LoadFleet fleet;
    if (!fleet.Start(url, first, count, static_cast<std::size_t>(seconds) + 1)) {
        return 1;
    }
    ArchiveWatch watch(archive, fleet.Stations());
    fleet.Drive(start, seconds);
    const bool drained = test::Eventually(
        [&] {
            fleet.Flush();
            return watch.Seen() >= fleet.Recorded();
        },
        60);
    watch.Stop();
    std::uint64_t lost = 0;
    std::uint64_t wrong = 0;
    fleet.Check(archive, &lost, &wrong);
    fleet.Stop();
    std::ofstream out(resultFile);
    out << fleet.Recorded() << " " << lost << " " << wrong << " " << drained << "\n";
    for (const auto& [index, latency] : watch.Latencies()) {
        out << index << " " << latency << "\n";
    }
    return out.good() ? 0 : 1;
}

GroupResult ReadGroup(const std::string& resultFile)
{
    GroupResult result;
    std::ifstream in(resultFile);
    in >> result.recorded >> result.lost >> result.wrong >> result.drained;
    std::uint64_t index = 0;
    for (double latency = 0; in >> index >> latency;) {
        result.latencies.push_back(latency);
        if (index >= kSettledFromIndex) {
            result.settled.push_back(latency);
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t stationCount = argc > 1 ? std::stoul(argv[1]) : 1000;
    const long seconds = argc > 2 ? std::stol(argv[2]) : 600;
    const std::string folder = bench::TempFolder("fleet-load");
    const std::string archive = folder + "/archive";
    test::MosquittoBroker broker;
    if (!broker.Running()) {
        std::fprintf(stderr, "broker: %s\n", broker.Error().c_str());
        return 1;
    }
    bench::CollectorProcess collector(broker.Url(), archive);
    if (!collector.Start()) {
        std::fprintf(stderr, "the collector did not start\n");
        return 1;
    }
    bench::RealStations real;
    for (int i = 0; i < kRealStations; ++i) {
        real.push_back(
            std::make_unique<bench::RealStation>("real " + std::to_string(i) + " å", folder));
        if (!real.back()->Start(broker.Url())) {
            std::fprintf(stderr, "a simulator did not start\n");
            return 1;
        }
    }
    // The groups start driving together once they had the time to connect.
    const auto start = Clock::now() + std::chrono::seconds(15);
    std::vector<pid_t> groups;
    std::fflush(nullptr);
    for (std::size_t first = 0; first < stationCount; first += bench::LoadFleet::kMaxStations) {
        const std::size_t count = std::min(bench::LoadFleet::kMaxStations, stationCount - first);
        const pid_t child = fork();
        if (child == 0) {
            // What the parent holds (broker, collector, monitors) is not the child's to end.
            _exit(RunGroup(broker.Url(), archive, first, count, seconds, start,
                           folder + "/group-" + std::to_string(first) + ".txt"));
        }
        groups.push_back(child);
    }
    std::this_thread::sleep_until(start);
    const double cpuBefore = collector.CpuSeconds();
    std::this_thread::sleep_until(start + std::chrono::seconds(seconds));
    const double loadWall = bench::SecondsSince(start);
    const double collectorCpu = collector.CpuSeconds() - cpuBefore;

    bool groupsOk = true;
    for (const pid_t group : groups) {
        int status = 0;
        waitpid(group, &status, 0);
        groupsOk = groupsOk && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    GroupResult load;
    load.drained = groupsOk;
    for (std::size_t first = 0; first < stationCount; first += bench::LoadFleet::kMaxStations) {
        GroupResult group = ReadGroup(folder + "/group-" + std::to_string(first) + ".txt");
        load.recorded += group.recorded;
        load.lost += group.lost;
        load.wrong += group.wrong;
        load.drained = load.drained && group.drained;
        load.latencies.insert(load.latencies.end(), group.latencies.begin(), group.latencies.end());
        load.settled.insert(load.settled.end(), group.settled.begin(), group.settled.end());
    }
    bool realComplete = true;
    for (const auto& station : real) {
        realComplete = station->Stop() && realComplete;
    }
    for (const auto& station : real) {
        test::Eventually(
            [&] { return station->Archived(archive) == test::RecordsIn(station->Log()); }, 30);
    }
    const bool collectorOk = collector.Stop();

    std::uint64_t lost = load.lost;
    std::uint64_t wrong = load.wrong;
    bench::CheckArchive(real, archive, &lost, &wrong);
    const std::uint64_t realRecorded = bench::RecordedBy(real);

    std::printf(
        "%zu load stations and %d monitors for %.1f s: %llu + %llu records, "
        "collector %.2f s of processor time; drained %s, monitors %s, collector %s\n",
        stationCount, kRealStations, loadWall, static_cast<unsigned long long>(load.recorded),
        static_cast<unsigned long long>(realRecorded), collectorCpu, load.drained ? "yes" : "NO",
        realComplete ? "clean" : "NOT clean", collectorOk ? "clean" : "NOT clean");
    std::printf(
        "record-to-archive latency: p50 %.3f s, p99 %.3f s, max %.3f s; from each "
        "station's record %llu on: p50 %.3f s, p99 %.3f s, max %.3f s\n",
        Percentile(load.latencies, 0.5), Percentile(load.latencies, 0.99),
        Percentile(load.latencies, 1.0), static_cast<unsigned long long>(kSettledFromIndex),
        Percentile(load.settled, 0.5), Percentile(load.settled, 0.99),
        Percentile(load.settled, 1.0));
    bench::Verdict verdict;
    verdict.AtMost("records lost", static_cast<double>(lost), 0, "records published, not archived");
    verdict.AtMost("duplicates archived", static_cast<double>(wrong), 0,
                   "records archived twice or not as published");
    verdict.AtMost("latency p99 / 1 s", Percentile(load.latencies, 0.99), 1.0,
                   "publication to the archive's file");
    verdict.AtMost("collector cpu / wall", collectorCpu / loadWall, 0.5,
                   "share of one core over the load");
    if (load.drained && collectorOk) {
        std::filesystem::remove_all(folder);
    } else {
        std::printf("left for a look: %s\n", folder.c_str());
    }
    return verdict.allMet && load.drained && collectorOk && realComplete ? 0 : 1;
}
