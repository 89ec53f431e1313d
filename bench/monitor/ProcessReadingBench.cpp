// The cost of one reading's processing without I/O, on a scripted device, against the time
// between two readings at the fastest rate.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "MonitorFakes.h"
#include "RatioReporter.h"

namespace {

using quorvant::test::EngineRig;

void BM_ProcessReading(benchmark::State& state)
{
    EngineRig rig(125, 10.0);
    rig.StartLog();
    double level = 50.0;
    for (auto _ : state) {
        rig.Read(level, 125);
        level = level > 80.0 ? 50.0 : level + 0.7;
    }
    benchmark::DoNotOptimize(rig.engine->State().sessionLeq);
}
BENCHMARK(BM_ProcessReading);

// The budget of one reading at 125 ms, measured as a real wait in the same run.
void BM_ReadingPeriod(benchmark::State& state)
{
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(125));
    }
}
BENCHMARK(BM_ReadingPeriod)->Iterations(4);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    quorvant::bench::RatioReporter reporter({{"BM_ProcessReading", "BM_ReadingPeriod", 0.001,
                                              "one reading's processing within 0.1 % of its "
                                              "125 ms period"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.AllMet() ? 0 : 1;
}
