// Eight percentile levels of a week of one-second records: the sorted-sample search against the
// straightforward one that counts over the records at every bisection step. Both must give the
// same levels; the ratio of their times is the figure of merit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "leq/CPercentile.h"
#include "leq/PercentileBisection.h"

namespace {

using quorvant::CPercentile;
using quorvant::LogRecord;

constexpr std::size_t kWeekOfSeconds = 7 * 86400;
const std::vector<double> kPercents = {1, 5, 10, 50, 90, 95, 99, 33.3};

// Builds the week once from a fixed seed, so both searches see identical data. Levels are rounded
// to tenths, 63.27 to 63.3, which leaves many equal values for the searches to handle.
const std::vector<LogRecord>& Week()
{
    static const std::vector<LogRecord> records = [] {
        std::vector<LogRecord> list(kWeekOfSeconds);
        std::mt19937 random(42);
        std::normal_distribution<float> level(62.0f, 9.0f);
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].time = static_cast<std::uint32_t>(i + 1);
            list[i].maxLevel = std::round(level(random) * 10.0f) / 10.0f;
        }
        return list;
    }();
    return records;
}

// Finds the finite extremes as bounds for the bisection, which counts through countAbove. Each
// count walks all the records, and a level equal to the guess is not above it.
double StraightforwardLevel(double n, const std::vector<LogRecord>& records)
{
    float min = 999.0f;
    float max = -999.0f;
    for (const LogRecord& r : records) {
        if (std::isfinite(r.maxLevel)) {
            min = std::min(min, r.maxLevel);
            max = std::max(max, r.maxLevel);
        }
    }
    auto countAbove = [&records](float guess) {
        std::size_t above = 0;
        for (const LogRecord& r : records) {
            above += r.maxLevel > guess ? 1 : 0;
        }
        return above;
    };
    return quorvant::BisectPercentile(n, min, max, records.size(), countAbove, true);
}

std::vector<double> StraightforwardLevels()
{
    std::vector<double> levels;
    for (double n : kPercents) {
        levels.push_back(StraightforwardLevel(n, Week()));
    }
    return levels;
}

// Gets all eight levels in one call, on the same field, maxLevel, that the straightforward search
// reads; main could not compare them otherwise.
std::vector<double> SortedLevels()
{
    return CPercentile().PercentileLevels(kPercents, CPercentile::kMaxLevel, Week(), 0, -1);
}

void Straightforward(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(StraightforwardLevels());
    }
}
BENCHMARK(Straightforward)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void SortedSample(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(SortedLevels());
    }
}
BENCHMARK(SortedSample)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    // Compared exactly, without a tolerance, so even a last-bit difference ends the run with
    // status 2. Doing it first also builds the week before any timing starts.
    if (StraightforwardLevels() != SortedLevels()) {
        std::fprintf(stderr, "the two searches disagree: the sorted sample is wrong\n");
        return 2;
    }
    // With the limit of 0.2, a straightforward search of 500 ms allows the sorted one 100 ms.
    return quorvant::bench::RunWithRatios(
        argc, argv,
        {{"SortedSample", "Straightforward", 0.2,
          "eight percentiles of a week of one-second records, same results"}});
}
