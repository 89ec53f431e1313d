// What publishing costs a station: `mqtt_station_cost_bench [SECONDS]` (default 120) runs two
// monitors side by side at 1-s intervals against simulators of their own, one with --mqtt to a
// local Mosquitto (a collector archiving its records) and one without, and compares the
// processor time the kernel counted for each. The difference must stay within 1 % of a core.
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "FleetBench.h"
#include "MosquittoBroker.h"

int main(int argc, char** argv)
{
    using namespace quorvant;
    const long seconds = argc > 1 ? std::stol(argv[1]) : 120;
    const std::string folder = bench::TempFolder("station-cost");
    const std::string archive = folder + "/archive";
    test::MosquittoBroker broker;
    bench::CollectorProcess collector(broker.Url(), archive);
    bench::RealStation publishing("publishing", folder);
    bench::RealStation plain("plain", folder);
    if (!broker.Running() || !collector.Start() || !publishing.Start(broker.Url()) ||
        !plain.Start(broker.Url(), false)) {
        std::fprintf(stderr, "the stations did not start: %s\n", broker.Error().c_str());
        return 1;
    }
    const auto start = bench::Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const bool stopped = publishing.Stop() && plain.Stop();
    const double wall = bench::SecondsSince(start);
    const bool archived = test::Eventually(
        [&] { return publishing.Archived(archive) == test::RecordsIn(publishing.Log()); }, 30);
    collector.Stop();

    const double cost = (publishing.CpuSeconds() - plain.CpuSeconds()) / wall;
    std::printf(
        "%.1f s at 1 record/s: monitor --mqtt %.3f s of processor time (%llu records, "
        "%s archived), without %.3f s\n",
        wall, publishing.CpuSeconds(),
        static_cast<unsigned long long>(test::RecordsIn(publishing.Log())),
        archived ? "all" : "NOT all", plain.CpuSeconds());
    bench::Verdict verdict;
    verdict.AtMost("station publishing cpu / wall", cost, 0.01,
                   "share of one core that publishing adds");
    std::filesystem::remove_all(folder);
    return verdict.allMet && stopped && archived ? 0 : 1;
}
