// Soak: the headless monitor against a lossy, slow device that falls silent for a while, for an
// hour by default (`monitor_soak SECONDS` for a shorter run). Checks what a user relies on: a
// record for nearly every interval the device answered in, one request per reading, record
// times that match the clock, no record made of missing readings or longer than its interval,
// no memory growth.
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

#include "LinkRun.h"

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
    quorvant::bench::LinkRun run({"--scenario", "street", "--drop", "0.3", "--delay", "300",
                                  "--mute-after", std::to_string(muteAfter), "--mute-for",
                                  std::to_string(muteFor)},
                                 seconds);
    const std::time_t before = std::time(nullptr);
    if (!run.Start()) {
        std::printf("the simulator or the monitor did not start\n");
        return 1;
    }
    // Memory once it has settled (a tenth of the run) and at the end.
    long settledKib = 0;
    long lastKib = 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long kib = ResidentKib(run.Monitor());
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (kib <= 0 || elapsed > seconds + 30.0) {
            break;
        }
        lastKib = kib;
        if (settledKib == 0 && elapsed >= seconds / 10.0) {
            settledKib = kib;
        }
    }
    const quorvant::bench::LinkOutcome o = run.Finish();
    const std::time_t after = std::time(nullptr);

    const double startTime = run.StartTime();
    const double clockSkew = startTime + o.lastTime - static_cast<double>(after);
    const double growth = settledKib > 0 ? static_cast<double>(lastKib) / settledKib : 0.0;
    // The device answers in all but the silence; a record for nearly each of those intervals.
    const double answered = std::max(1.0, static_cast<double>(seconds - muteFor));
    const double perInterval = static_cast<double>(o.records) / answered;
    const bool timesTrue = o.loaded && o.backwards == 0 && startTime >= before &&
                           clockSkew <= 1.0 && clockSkew >= -15.0;
    const bool met = o.exitedOk && timesTrue && o.zeroLevels == 0 && o.longestRecord <= 1.0 &&
                     perInterval >= 0.9 && o.roundTripsPerReading == 1.0 && growth > 0.0 &&
                     growth < 1.2;

    std::printf("soak %ld s (silent from %ld s for %ld s), exit %s, %zu records\n", seconds,
                muteAfter, muteFor, o.exitedOk ? "0" : "failed", o.records);
    std::printf("ratio %-40s %8.3f (target >= 0.9)\n", "records per answered interval",
                perInterval);
    std::printf("ratio %-40s %8.3f (target 1)\n", "round trips per reading",
                o.roundTripsPerReading);
    std::printf("value %-40s %8.0f s (information: opening the lossy device)\n",
                "log start after launch", o.loaded ? startTime - static_cast<double>(before) : 0.0);
    std::printf("value %-40s %8.0f s (target <= 1)\n", "longest record", o.longestRecord);
    std::printf("value %-40s %8.1f s (target within -15..1)\n", "last record vs clock", clockSkew);
    std::printf("value %-40s %8d (target 0)\n", "records out of order", o.backwards);
    std::printf("value %-40s %8d (target 0)\n", "records with a zero level", o.zeroLevels);
    std::printf("ratio %-40s %8.3f (target < 1.2) %ld -> %ld KiB\n", "memory end / settled", growth,
                settledKib, lastKib);
    std::printf("%s\n", met ? "MET" : "MISSED");
    return met ? 0 : 1;
}
