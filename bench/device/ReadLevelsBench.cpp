// Median cost of one live poll (three GETs) against the simulator on loopback, reported beside
// one run of the system's snmpget fetching the same three objects, process start included:
// the floor a tool-based poll could not go below.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "SimProcess.h"
#include "device/CNorvexKestrel.h"

namespace quorvant {
namespace {

test::SimProcess& Device()
{
    static test::SimProcess sim;
    static const bool started = sim.Start({"--scenario", "street"});
    if (!started) {
        std::fprintf(stderr, "kestrel-sim did not start\n");
        std::exit(1);
    }
    return sim;
}

void ReadLevels(benchmark::State& state)
{
    CNorvexKestrel kestrel(DeviceLinkSettings{test::kTestCommunity, Device().Port()});
    if (!kestrel.Open(test::kLoopback, kDeviceTimeoutMs, kDeviceRetries, true)) {
        state.SkipWithError("no device");
        return;
    }
    LevelReading reading;
    for (auto _ : state) {
        if (!kestrel.ReadLevels(true, reading)) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(reading);
    }
}
BENCHMARK(ReadLevels)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void SnmpgetSameObjects(benchmark::State& state)
{
    const std::string command = std::string("snmpget -v1 -On -M /dev/null -c ") +
                                test::kTestCommunity + " " + Device().Peer() +
                                " .1.3.6.1.4.1.41873.1.1.1.1.0 .1.3.6.1.4.1.41873.1.1.1.3.0"
                                " .1.3.6.1.4.1.41873.1.1.1.24.0 >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("snmpget failed");
            break;
        }
    }
}
BENCHMARK(SnmpgetSameObjects)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quorvant

BENCHMARK_MAIN();
