// Outages of a fleet: `mqtt_fleet_outage_bench [SECONDS [LOAD_STATIONS]]` (default 600 s and
// 100 load stations).
//
// 1. The broker stops for SECONDS under a running `monitor --mqtt`, then starts again: every
//    record of the outage must reach the archive, in order, with its original time, once, and
//    the replay must run at 50 times real time or more (the station records one a second).
// 2. The collector stops for SECONDS while 3 monitors and the load stations go on, then starts
//    again: every record must reach the archive.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FleetBench.h"
#include "LoadFleet.h"
#include "MosquittoBroker.h"

namespace {

using namespace quorvant;
using bench::Clock;

// Takes a local fleet through two outages and measures what reached the archive. main runs
// BrokerOutage, then CollectorOutage, each in a folder of its own, and both put their figures into
// one Verdict. Each starts the fleet, waits for records to arrive in the archive, stops one part,
// notes how many records exist just before restarting it, and waits for the archive to reach that
// count. Only then are the stations stopped and the files compared. The return value covers the
// steps and waits of a run, while missed figures show in verdict.allMet, so the exit code needs
// both.
bool BrokerOutage(long seconds, const std::string& folder, bench::Verdict* verdict)
{
    const std::string archive = folder + "/archive";
    test::MosquittoBroker broker;
    bench::CollectorProcess collector(broker.Url(), archive);
    bench::RealStation station("stage Ä 舞台", folder);
    // The conditions short-circuit, so the collector starts only with a running broker and the
    // station only after both. Three archived records show that the whole path works before it is
    // cut.
    if (!broker.Running() || !collector.Start() || !station.Start(broker.Url()) ||
        !test::Eventually([&] { return station.Archived(archive) >= 3; }, 30)) {
        std::fprintf(stderr, "broker outage: the fleet did not start: %s\n",
                     broker.Error().c_str());
        return false;
    }
    broker.Stop();
    // The base for two things: a count above it marks the first replayed record, and atRestart
    // minus it is the size of the outage.
    const std::uint64_t before = station.Archived(archive);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Counted in the station's own log, which grows without a broker, and before the broker is
    // back, so the target stays fixed while new records keep coming.
    const std::uint64_t atRestart = test::RecordsIn(station.Log());
    if (!broker.Start()) {
        std::fprintf(stderr, "broker outage: %s\n", broker.Error().c_str());
        return false;
    }
    const auto restart = Clock::now();
    Clock::time_point firstReplayed;
    // 600 s of outage allow 60 + 600 / 10 = 120 s here, well above the 12 s a replay at 50 times
    // real time takes. firstReplayed is set once, while it still has its default value.
    const bool replayed = test::Eventually(
        [&] {
            const std::uint64_t archived = station.Archived(archive);
            if (archived > before && firstReplayed == Clock::time_point{}) {
                firstReplayed = Clock::now();
            }
            return archived >= atRestart;
        },
        static_cast<int>(60 + seconds / 10), std::chrono::milliseconds(5));
    const auto done = Clock::now();
    const bool stopped = station.Stop();
    // The stopped station adds no more records, so the counts can be compared for equality, which
    // a surplus record breaks as much as a missing one.
    const bool whole = test::Eventually(
        [&] { return station.Archived(archive) == test::RecordsIn(station.Log()); }, 30);
    collector.Stop();

    // A short replay can show up whole in a single poll and leave a span near zero. The floor is
    // the 5 ms poll interval and keeps the division below bounded.
    const double replaySeconds =
        std::max(0.005, std::chrono::duration<double>(done - firstReplayed).count());
    const auto outageRecords = static_cast<double>(atRestart - before);
    std::printf(
        "broker away %ld s: %.0f records recorded meanwhile; archived %.2f s after the "
        "broker was back, the replay itself took %.3f s\n",
        seconds, outageRecords, std::chrono::duration<double>(done - restart).count(),
        replaySeconds);
    const bool same = test::SameRecords(station.Log(), station.ArchiveOf(archive));
    verdict->AtMost("broker outage: records lost",
                    replayed && whole ? 0.0
                                      : static_cast<double>(atRestart) -
                                            static_cast<double>(station.Archived(archive)),
                    0, "recorded during the outage, not archived");
    verdict->AtMost("broker outage: archive differs", same ? 0.0 : 1.0, 0,
                    "out of order, doubled or not the station's bytes and times");
    verdict->AtLeast("broker outage: replay / real time", outageRecords / replaySeconds, 50,
                     "records replayed per second over records made per second");
    return replayed && whole && stopped;
}

bool CollectorOutage(long seconds, std::size_t loadStations, const std::string& folder,
                     bench::Verdict* verdict)
{
    const std::string archive = folder + "/archive";
    test::MosquittoBroker broker;
    bench::CollectorProcess collector(broker.Url(), archive);
    bench::RealStations real;
    bench::LoadFleet fleet;
    // The limit is checked before fleet.Start() opens any connection. For 600 s each station has
    // room for 3 * 600 + 300 = 2100 records, more than the 30 s wait, the outage and the 720 s
    // catch-up wait use at one a second.
    if (!broker.Running() || !collector.Start() || loadStations > bench::LoadFleet::kMaxStations ||
        !fleet.Start(broker.Url(), 0, loadStations, static_cast<std::size_t>(3 * seconds + 300))) {
        std::fprintf(stderr, "collector outage: the fleet did not start\n");
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        real.push_back(std::make_unique<bench::RealStation>("site " + std::to_string(i), folder));
        if (!real.back()->Start(broker.Url())) {
            return false;
        }
    }
    // Declared before the thread that reads it. Once the thread runs, each way out must set this
    // flag and join, because destroying a joinable std::thread ends the process.
    std::atomic<bool> stopDriving{false};
    std::thread driver([&] { fleet.Drive(Clock::now(), 3 * seconds + 300, &stopDriving); });
    test::Eventually(
        [&] { return bench::ArchivedOf(real, archive) >= 9 && fleet.Archived(archive) > 0; }, 30);

    collector.Stop();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Both targets are fixed before the collector starts. The driver is still ticking, and the
    // load stations' counters can be read here because they are atomic.
    const std::uint64_t loadAtRestart = fleet.Recorded();
    const std::uint64_t realAtRestart = bench::RecordedBy(real);
    const auto restart = Clock::now();
    if (!collector.Start()) {
        stopDriving = true;
        driver.join();
        return false;
    }
    const bool caughtUp = test::Eventually(
        [&] {
            // At least, not equal: the stations go on recording while the backlog drains.
            return fleet.Archived(archive) >= loadAtRestart &&
                   bench::ArchivedOf(real, archive) >= realAtRestart;
        },
        static_cast<int>(120 + seconds));
    const double catchUp = bench::SecondsSince(restart);
    // The driver has to end before Flush() below, which ticks the same stations from this thread;
    // Tick() is not made for two threads at once.
    stopDriving = true;
    driver.join();
    bool stopped = true;
    for (const auto& station : real) {
        // Stop() stands left of the && so that each monitor is stopped even after an earlier one
        // failed.
        stopped = station->Stop() && stopped;
    }
    test::Eventually(
        [&] {
            // These ticks make no records, so fleet.Recorded() stands still while the outboxes
            // empty, including one that a late want has moved back.
            fleet.Flush();
            return fleet.Archived(archive) >= fleet.Recorded() &&
                   bench::ArchivedOf(real, archive) == bench::RecordedBy(real);
        },
        60);
    collector.Stop();
    fleet.Stop();

    // LoadFleet::Check adds to these counts instead of setting them, so they must start at zero.
    std::uint64_t lost = 0;
    std::uint64_t wrong = 0;
    fleet.Check(archive, &lost, &wrong);
    bench::CheckArchive(real, archive, &lost, &wrong);
    std::printf(
        "collector away %ld s with %zu load stations and 3 monitors: %llu records made "
        "by the restart, all of them archived %.2f s later%s\n",
        seconds, loadStations, static_cast<unsigned long long>(loadAtRestart + realAtRestart),
        catchUp, caughtUp ? "" : " (NOT caught up)");
    verdict->AtMost("collector outage: records lost", static_cast<double>(lost), 0,
                    "published while the collector was away, never archived");
    verdict->AtMost("collector outage: duplicates archived", static_cast<double>(wrong), 0,
                    "records archived twice or not as published");
    return caughtUp && stopped;
}

}  // namespace

int main(int argc, char** argv)
{
    const long seconds = argc > 1 ? std::stol(argv[1]) : 600;
    const std::size_t loadStations = argc > 2 ? std::stoul(argv[2]) : 100;
    bench::Verdict verdict;
    const std::string brokerFolder = bench::TempFolder("broker-outage");
    const bool brokerRun = BrokerOutage(seconds, brokerFolder, &verdict);
    const std::string collectorFolder = bench::TempFolder("collector-outage");
    const bool collectorRun = CollectorOutage(seconds, loadStations, collectorFolder, &verdict);
    // allMet spans both outages: one missed figure keeps both folders, even that of a run that
    // went through.
    for (const auto& [folder, ok] :
         {std::pair{brokerFolder, brokerRun}, std::pair{collectorFolder, collectorRun}}) {
        if (ok && verdict.allMet) {
            std::filesystem::remove_all(folder);
        } else {
            std::printf("left for a look: %s\n", folder.c_str());
        }
    }
    return brokerRun && collectorRun && verdict.allMet ? 0 : 1;
}
