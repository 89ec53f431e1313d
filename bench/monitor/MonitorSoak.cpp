// Soak: the headless monitor against a lossy, slow device that falls silent for a while, for an
// hour by default (`monitor_soak SECONDS` for a shorter run). Checks what a user relies on:
// record times that match the clock, no record made of missing readings, no memory growth.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProgram.h"
#include "SimProcess.h"
#include "leq/CLeqData.h"

namespace {

// Resident memory of a process in KiB, 0 when gone.
long ResidentKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const long seconds = argc > 1 ? std::max(60L, std::atol(argv[1])) : 3600L;
    // The device falls silent at a sixth of the run for a thirtieth of it (600 s and 120 s in
    // an hour).
    const long muteAfter = seconds / 6;
    const long muteFor = std::max(30L, seconds / 30);
    quorvant::test::SimProcess sim;
    if (!sim.Start({"--scenario", "street", "--drop", "0.3", "--delay", "300", "--mute-after",
                    std::to_string(muteAfter), "--mute-for", std::to_string(muteFor)})) {
        std::printf("the simulator did not start\n");
        return 1;
    }
    const std::string log = (std::filesystem::temp_directory_path() /
                             ("quorvant-soak-" + std::to_string(getpid()) + ".leq"))
                                .string();
    const std::time_t before = std::time(nullptr);
    const pid_t monitor = quorvant::bench::StartProgram(
        {QUORVANT_CLI_PATH, "monitor", "--device", sim.Peer(), "--community",
         quorvant::test::kTestCommunity, "--out", log, "--rate", "250", "--interval", "1",
         "--duration", std::to_string(seconds), "--quiet"});
    // Memory once it has settled (a tenth of the run) and at the end.
    long settledKib = 0;
    long lastKib = 0;
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    while (waitpid(monitor, &status, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long kib = ResidentKib(monitor);
        if (kib > 0) {
            lastKib = kib;
            if (settledKib == 0 && elapsed >= seconds / 10.0) {
                settledKib = kib;
            }
        }
    }
    const std::time_t after = std::time(nullptr);

    quorvant::CLeqData data;
    bool noData = false;
    const bool loaded = data.Load(log, noData);
    std::filesystem::remove(log);
    const auto& records = data.Records();
    int backwards = 0;
    int zeros = 0;
    double longestGap = 0.0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        zeros += r.minLevel <= 0.0f || r.level <= 0.0f ? 1 : 0;
        if (i > 0) {
            backwards += r.time <= records[i - 1].time ? 1 : 0;
            longestGap = std::max(longestGap, double(r.time) - records[i - 1].time);
        }
    }
    const double startTime = loaded ? data.Header().startTime : 0.0;
    const double lastTime = records.empty() ? 0.0 : records.back().time;
    const double clockSkew = startTime + lastTime - static_cast<double>(after);
    const double growth = settledKib > 0 ? static_cast<double>(lastKib) / settledKib : 0.0;
    const bool exitedOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // What the user relies on: record times that match the clock, in order, none made of
    // missing readings, and no growth. How many intervals get a record, and how long the device
    // takes to open, depend on the lossy device alone (a reading of three late and often lost
    // requests takes about two seconds), so they are shown but not judged.
    const bool timesTrue =
        loaded && backwards == 0 && startTime >= before && clockSkew <= 1.0 && clockSkew >= -15.0;
    const bool met = exitedOk && timesTrue && zeros == 0 && growth > 0.0 && growth < 1.2;

    std::printf("soak %ld s (silent from %ld s for %ld s), exit %d, %zu records\n", seconds,
                muteAfter, muteFor, WIFEXITED(status) ? WEXITSTATUS(status) : -1, records.size());
    std::printf("ratio %-40s %8.3f (information: intervals the device answered in)\n",
                "records / seconds logged", lastTime > 0 ? records.size() / lastTime : 0.0);
    std::printf("value %-40s %8.0f s (information: opening the lossy device)\n",
                "log start after launch", loaded ? startTime - static_cast<double>(before) : 0.0);
    std::printf("value %-40s %8.0f s (the silence)\n", "longest gap between records", longestGap);
    std::printf("value %-40s %8.1f s (target within -15..1)\n", "last record vs clock", clockSkew);
    std::printf("value %-40s %8d (target 0)\n", "records out of order", backwards);
    std::printf("value %-40s %8d (target 0)\n", "records with a zero level", zeros);
    std::printf("ratio %-40s %8.3f (target < 1.2) %ld -> %ld KiB\n", "memory end / settled", growth,
                settledKib, lastKib);
    std::printf("%s\n", met ? "MET" : "MISSED");
    return met ? 0 : 1;
}
