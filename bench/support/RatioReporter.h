#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorvant::bench {

// Console output as usual, then one line per declared ratio: the mean real time of one benchmark
// over another, both measured in this run, against the target the ratio must meet.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string numerator;
        std::string denominator;
        double target;  // the ratio must not exceed this
        std::string meaning;
    };

    static constexpr const char* kFastest = "min";

    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.iterations <= 0) {
                continue;
            }
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            // A benchmark repeated with the fastest statistic (see Fastest) is judged by its
            // least disturbed repetition: what ran before it, or beside it, then weighs less.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == kFastest) {
                seconds_[name] = seconds;
                fastestOnly_[name] = true;
            } else if (run.run_type == Run::RT_Iteration && !fastestOnly_[name]) {
                seconds_[name] = seconds;
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : ratios_) {
            const auto top = seconds_.find(ratio.numerator);
            const auto bottom = seconds_.find(ratio.denominator);
            if (top == seconds_.end() || bottom == seconds_.end() || bottom->second <= 0.0) {
                std::printf("ratio %s / %s: not measured\n", ratio.numerator.c_str(),
                            ratio.denominator.c_str());
                allMet_ = false;
                continue;
            }
            const double value = top->second / bottom->second;
            const bool met = value <= ratio.target;
            allMet_ = allMet_ && met;
            std::printf("ratio %-40s %8.4f (target <= %g) %s  %s\n",
                        (ratio.numerator + " / " + ratio.denominator).c_str(), value, ratio.target,
                        met ? "MET" : "MISSED", ratio.meaning.c_str());
        }
    }

    bool AllMet() const { return allMet_; }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> seconds_;
    std::map<std::string, bool> fastestOnly_;
    bool allMet_ = true;
};

// Repeats a benchmark and keeps its fastest repetition for the ratios: for benchmarks whose
// ratio must not depend on what the machine did just before one of them.
inline benchmark::internal::Benchmark* Fastest(benchmark::internal::Benchmark* benchmark,
                                               int repetitions = 5)
{
    return benchmark->Repetitions(repetitions)
        ->ComputeStatistics(RatioReporter::kFastest,
                            [](const std::vector<double>& values) {
                                return *std::min_element(values.begin(), values.end());
                            })
        ->ReportAggregatesOnly(true);
}

// Runs the registered benchmarks with the ratio report; the exit status tells whether every
// ratio was met, so `ctest -L bench` shows a missed target.
inline int RunWithRatios(int argc, char** argv, std::vector<RatioReporter::Ratio> ratios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.AllMet() ? 0 : 1;
}

}  // namespace quorvant::bench
