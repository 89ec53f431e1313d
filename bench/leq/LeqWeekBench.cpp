// A week of one-second records: how loading, the whole-week span and a rolling Leq at the end
// compare with reading the same bytes, and what the loaded log costs in resident memory.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "leq/CLeqData.h"
#include "leq/CLeqFileWriter.h"
#include "support/WeekLogFile.h"

namespace {

using namespace quorvant;

using bench::kWeekRecords;
constexpr std::uint32_t kRollingSeconds = 3600;

std::string g_path;

// Scales the second field of statm, the resident pages, by the page size: 2560 pages of 4096 bytes
// give 10485760. An unreadable file gives 0, not an error.
long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// The buffer is allocated inside the loop and not zeroed, so each pass pays for fresh memory as
// well as for the read.
void ReadBytesOnce(benchmark::State& state)
{
    const auto size = std::filesystem::file_size(g_path);
    for (auto _ : state) {
        std::unique_ptr<char[]> bytes(new char[size]);
        // A failed open gives -1, the read on it returns -1 too, and the size check reports it as
        // a short read.
        const int fd = open(g_path.c_str(), O_RDONLY);
        const ssize_t got = read(fd, bytes.get(), size);
        close(fd);
        if (got != static_cast<ssize_t>(size)) {
            state.SkipWithError("short read");
        }
        benchmark::DoNotOptimize(bytes.get());
    }
}

// Every pass fills a new CLeqData, so construction and destruction are timed too. The count check
// keeps a partly loaded log from passing for a fast one.
void LoadWeek(benchmark::State& state)
{
    for (auto _ : state) {
        CLeqData log;
        bool noData = false;
        if (!log.Load(g_path, noData) || log.RecordCount() != kWeekRecords) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(log.Records().data());
    }
}

// Loads the log on the first call and shares it between the two query benchmarks. They call it
// before their timed loops, so the load stays out of their figures; g_path must be set by then.
CLeqData& LoadedWeek()
{
    static CLeqData log;
    static bool loaded = [] {
        bool noData = false;
        return log.Load(g_path, noData);
    }();
    (void)loaded;
    return log;
}

void SpanLeqWholeWeek(benchmark::State& state)
{
    CLeqData& log = LoadedWeek();
    for (auto _ : state) {
        double leq = 0.0, highest = 0.0, peak = 0.0;
        log.SpanLeq(leq, 1, kWeekRecords, 0.0, &highest, &peak);
        benchmark::DoNotOptimize(leq);
    }
}

// Asks at the last record, where the most log lies behind it: a calculation that walked all of it
// instead of its window would show here.
void RollingLeqAtEnd(benchmark::State& state)
{
    CLeqData& log = LoadedWeek();
    for (auto _ : state) {
        benchmark::DoNotOptimize(log.RollingLeq(log.RecordCount() - 1, kRollingSeconds));
    }
}

// Keeps the real time per iteration of every run so that the ratios come from this one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates such as means are skipped, and so are failed runs, which then have no entry.
        // The adjusted time is in the run's own unit, so 25 ms is divided by 1000 and kept as
        // 0.025 s.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                m_seconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Seconds(const std::string& name) const
    {
        // A benchmark that was filtered out or failed gives NAN, which carries through the
        // divisions in main and prints as nan instead of a believable ratio.
        const auto found = m_seconds.find(name);
        return found == m_seconds.end() ? NAN : found->second;
    }

private:
    std::map<std::string, double> m_seconds;
};

void ReportMemory()
{
    // The log has to stay alive until the second reading. For 20 MB of records the limit is 1.5 x
    // 20 + 16 = 46 MB.
    const long before = ResidentBytes();
    auto log = std::make_unique<CLeqData>();
    bool noData = false;
    log->Load(g_path, noData);
    const long after = ResidentBytes();
    const double recordBytes = static_cast<double>(log->RecordCount()) * sizeof(LogRecord);
    const double limit = 1.5 * recordBytes + 16.0 * 1024 * 1024;
    std::printf(
        "resident for the loaded week: %.1f MB; limit 1.5 x %.1f MB records + 16 MB = %.1f MB"
        " (ratio %.2f of the limit)\n",
        (after - before) / 1048576.0, recordBytes / 1048576.0, limit / 1048576.0,
        (after - before) / limit);
}

}  // namespace

int main(int argc, char** argv)
{
    const auto dir =
        std::filesystem::temp_directory_path() / ("leq-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    g_path = (dir / "week.leq").string();
    if (!bench::WriteWeekLog(g_path, kGuidelineGeneric, false)) {
        std::fprintf(stderr, "cannot write %s\n", g_path.c_str());
        return 1;
    }

    // Memory first, before the benchmarks have touched the allocator.
    ReportMemory();

    benchmark::RegisterBenchmark("ReadBytesOnce", ReadBytesOnce)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadWeek", LoadWeek)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SpanLeqWholeWeek", SpanLeqWholeWeek)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RollingLeqAtEnd", RollingLeqAtEnd)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double read = reporter.Seconds("ReadBytesOnce");
    const double load = reporter.Seconds("LoadWeek");
    std::printf("Load / one read of the same bytes: %.2f (target <= 3)\n", load / read);
    std::printf("SpanLeq whole week / Load: %.5f (target < 0.01)\n",
                reporter.Seconds("SpanLeqWholeWeek") / load);
    std::printf("RollingLeq (%u s) at the end / Load: %.5f (target < 0.01)\n", kRollingSeconds,
                reporter.Seconds("RollingLeqAtEnd") / load);

    // The error code overload keeps a failed cleanup from throwing. The targets are only printed:
    // the status is 0 even when one is missed.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
