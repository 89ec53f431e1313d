// CPU used by a headless monitor at the fastest reading rate against the simulator, as a share
// of wall time, taken from the kernel's accounting of the child process.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "SimProcess.h"

// Lets one monitor process run for the given number of seconds, 60 by default, against a simulator
// started first, and sets its user plus system time against the elapsed time. Exit status 1 stands
// for a missed target as well as for a simulator that did not start.
int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::stoi(argv[1]) : 60;
    quorvant::test::SimProcess sim;
    if (!sim.Start()) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    // The process id keeps runs going on at the same time from sharing a log.
    const std::string log = (std::filesystem::temp_directory_path() /
                             ("quorvant-cpu-bench-" + std::to_string(getpid()) + ".leq"))
                                .string();
    // The wait below has no timeout, so the run's length rests on --duration.
    std::vector<std::string> args = {QUORVANT_CLI_PATH, "monitor",
                                     "--device",        sim.Peer(),
                                     "--community",     quorvant::test::kTestCommunity,
                                     "--out",           log,
                                     "--rate",          "125",
                                     "--interval",      "1",
                                     "--duration",      std::to_string(seconds),
                                     "--quiet"};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = quorvant::bench::StartProgram(args);
    int status = 0;
    rusage usage{};
    // Reaps this child and takes its usage alone, so the simulator's processor time stays out of
    // the figure.
    wait4(child, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 0.45 s user and 0.15 s system make 0.6 s, a share of 0.01 over 60 s.
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
                       usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
    std::filesystem::remove(log);
    const double share = cpu / wall;
    // A monitor that failed early would use little processor time, so a low share counts only with
    // exit status 0.
    const bool met = WIFEXITED(status) && WEXITSTATUS(status) == 0 && share < 0.02;
    std::printf("monitor at 125 ms for %.1f s: cpu %.3f s\n", wall, cpu);
    std::printf("ratio %-40s %8.4f (target < 0.02) %s  CPU share of one core\n",
                "monitor cpu / wall", share, met ? "MET" : "MISSED");
    return met ? 0 : 1;
}
