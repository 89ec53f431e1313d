// kestrel-sim: a simulated Kestrel sound-level device on a loopback UDP port.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "CKestrelSimulator.h"
#include "KestrelSimHelp.h"
#include "KestrelSimOptions.h"

namespace {

// As quorvant-cli's: 1 for a wrong command line, 3 for any other failure.
constexpr int kSimExitUsage = 1;
constexpr int kSimExitStartFailed = 3;

}  // namespace

int main(int argc, char** argv)
{
    using namespace quorvant;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintKestrelSimHelp(stdout);
        return 0;
    }
    if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
        PrintKestrelSimVersion(stdout);
        return 0;
    }
    KestrelSimOptions options;
    std::string error;
    if (!ParseKestrelSimOptions(args, options, error)) {
        std::fprintf(stderr, "kestrel-sim: %s\n%sTry 'kestrel-sim --help' for more.\n",
                     error.c_str(), KestrelSimUsage());
        return kSimExitUsage;
    }
    // Signals are taken by sigwait below, never by the agent thread. A handler is installed
    // first so that a start from a shell that ignores SIGINT still stops on it.
    struct sigaction wake {};
    wake.sa_handler = [](int) {};
    sigaction(SIGINT, &wake, nullptr);
    sigaction(SIGTERM, &wake, nullptr);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CKestrelSimulator simulator(options);
    if (!simulator.Start(error)) {
        std::fprintf(stderr, "kestrel-sim: %s\n", error.c_str());
        return kSimExitStartFailed;
    }
    std::printf("kestrel-sim: ready on udp:%s:%u\n", options.host.c_str(), options.port);
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    simulator.Stop();
    const SimTraffic traffic = simulator.Traffic();
    std::fprintf(
        stderr, "kestrel-sim: %llu readings in %llu round trips: %.2f round trips per reading\n",
        static_cast<unsigned long long>(traffic.readings),
        static_cast<unsigned long long>(traffic.readingRequests),
        traffic.readings > 0
            ? static_cast<double>(traffic.readingRequests) / static_cast<double>(traffic.readings)
            : 0.0);
    return 0;
}
