// What recording costs: one append at the end of a day of one-second records (the rolling and
// period Leq must look back only as far as their lengths), what making each record durable adds
// on this disk, and what loading a British week costs against loading the same week as a plain
// log (the rolling series must not be computed record by record), and a British Industrial octave
// log against a plain one.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/RatioReporter.h"
#include "leq/CLeqFileWriter.h"
#include "leq/CLiveLog.h"
#include "leq/CRollingSeriesBuilder.h"

namespace {

using namespace quorvant;

constexpr std::uint32_t kDayRecords = 86400;
constexpr std::uint32_t kWeekRecords = 7 * kDayRecords;

std::filesystem::path g_diskDir;    // on the disk logs are written to
std::filesystem::path g_memoryDir;  // in memory: the append's own cost without the disk
std::string g_plainWeek;
std::string g_britishWeek;
std::string g_octaveDays;
std::string g_industrialDays;

class BenchEnvironment : public ILiveLogEnvironment {
public:
    LiveLogSettings Settings() const override { return {}; }
    DeviceFacts CachedDeviceFacts() const override { return {}; }
    std::string DeviceDescription() const override { return "bench"; }
    std::optional<MicrophoneEntry> FindMicrophone(const std::string&) const override
    {
        return std::nullopt;
    }
    std::int64_t Now() const override { return 1700000000; }
};

LiveRecordValues Interval(std::uint32_t time)
{
    LiveRecordValues values;
    values.time = time;
    values.intervalLeq = values.level = 55.0 + 10.0 * std::sin(time * 0.001);
    values.minLevel = values.level - 3.0;
    values.maxLevel = values.level + 5.0;
    values.sessionLeq = 60.0;
    values.peak = values.maxLevel + 20.0;
    values.duration = 1.0;
    return values;
}

// A British live log (15-minute periods and rolling length) a day long.
void AppendAtEndOfDay(benchmark::State& state)
{
    BenchEnvironment environment;
    CLiveLog log(environment);
    log.CurrentInfo().guideline = kGuidelineBritish;
    log.CurrentInfo().guidelineParams.british.rollingLength = 900;
    LiveLogStart start;
    start.path = (g_memoryDir / "day.leq").string();
    if (!log.StartLiveLog(start)) {
        state.SkipWithError("cannot start");
        return;
    }
    std::uint32_t time = 1;
    for (; time <= kDayRecords; ++time) {
        log.AppendLiveRecord(Interval(time));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(log.AppendLiveRecord(Interval(time++)));
    }
    log.StopLiveLog(1.0);
}

// The most an append may take.
void OneMillisecond(benchmark::State& state)
{
    for (auto _ : state) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (std::chrono::steady_clock::now() < end) {
        }
    }
}

template <bool kDurable>
void AppendRecordToDisk(benchmark::State& state)
{
    LogHeader header{};
    LogInfoRecord info{};
    CLeqFileWriter writer;
    const std::string path = (g_diskDir / (kDurable ? "durable.leq" : "buffered.leq")).string();
    if (!writer.Create(path, header, info,
                       kDurable ? WriteSafety::Durable : WriteSafety::Buffered)) {
        state.SkipWithError("cannot create");
        return;
    }
    LogRecord record{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(writer.Append(record));
    }
    writer.Close();
}

// The broadband fields of the record that closes at `time`.
template <class Record>
Record BenchRecord(std::uint32_t time)
{
    const LiveRecordValues values = Interval(time);
    Record r{};
    r.time = values.time;
    r.level = r.intervalLeq = static_cast<float>(values.intervalLeq);
    r.minLevel = static_cast<float>(values.minLevel);
    r.maxLevel = static_cast<float>(values.maxLevel);
    r.sessionLeq = 60.0f;
    r.duration = 1.0f;
    r.peak = static_cast<float>(values.peak);
    return r;
}

// Writes the log with 15-minute periods and an hour's rolling length, or ends the bench.
template <class Record>
void WriteBenchLog(const std::string& path, std::int32_t guideline, std::uint32_t flags,
                   const std::vector<Record>& records, const std::uint8_t* bandFlags = nullptr)
{
    LogHeader header{};
    header.version = kCurrentLogVersion;
    header.startTime = 1700000000;
    header.flags = flags;
    LogInfoRecord info{};
    info.tag = kLogInfoTag;
    info.guideline = guideline;
    // The guidelines' parameters overlay each other: only the log's own are set.
    if (guideline == kGuidelineBritishIndustrial) {
        auto& params = info.guidelineParams.britishIndustrial;
        params.periodLength = 900;
        params.rollingLength = 3600;
        if (bandFlags != nullptr) {
            std::copy_n(bandFlags, kBandCount, params.bandFlags);
        }
    } else {
        info.guidelineParams.british.periodLength = 900;
        info.guidelineParams.british.rollingLength = 3600;
    }
    if (!WriteLeqFile(path, header, info, records)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void WriteWeek(const std::string& path, std::int32_t guideline)
{
    std::vector<LogRecord> records(kWeekRecords);
    for (std::uint32_t i = 0; i < kWeekRecords; ++i) {
        LogRecord& r = records[i] = BenchRecord<LogRecord>(i + 1);
        r.temperature = r.humidity = r.windSpeed = r.windDirection = r.reserved = kNotRecorded;
    }
    WriteBenchLog(path, guideline, 0, records);
}

// Two days of octave records, plain or British Industrial with four of the bands chosen: the
// band period series are the British Industrial load's own work.
void WriteOctaveDays(const std::string& path, std::int32_t guideline)
{
    std::vector<OctaveLogRecord> records(2 * kDayRecords);
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        OctaveLogRecord& r = records[i] = BenchRecord<OctaveLogRecord>(i + 1);
        for (int band = 0; band < kBandCount; ++band) {
            r.bandIntervalLeq[band] = r.intervalLeq - 3.0f - static_cast<float>(band);
            r.bandSessionLeq[band] = 55.0f;
            r.bandMin[band] = r.minLevel - 3.0f;
            r.bandMax[band] = r.maxLevel - 3.0f;
        }
    }
    const std::uint8_t bandFlags[kBandCount] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0};
    WriteBenchLog(path, guideline, kLogFlagOctave, records, bandFlags);
}

void LoadWeek(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        CLeqData log;
        bool noData = false;
        if (!log.Load(path, noData) || log.RecordCount() == 0) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(log.RollingSeries().data());
    }
}

void LoadPlainWeek(benchmark::State& state)
{
    LoadWeek(state, g_plainWeek);
}

void LoadBritishWeek(benchmark::State& state)
{
    LoadWeek(state, g_britishWeek);
}

void LoadOctaveDays(benchmark::State& state)
{
    LoadWeek(state, g_octaveDays);
}

void LoadIndustrialDays(benchmark::State& state)
{
    LoadWeek(state, g_industrialDays);
}

// How many values of the British week the fast path could not certify.
void ReportFallbacks()
{
    struct Probe : CLeqData {};
    Probe log;
    bool noData = false;
    if (!log.Load(g_britishWeek, noData)) {
        return;
    }
    CRollingSeriesBuilder builder(log);
    builder.Build(3600);
    std::printf("British week: %zu of %zu rolling and %zu period values computed the exact way\n",
                builder.FallbackCount(), log.RecordCount(), builder.PeriodFallbackCount());
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string name = "live-bench-" + std::to_string(getpid());
    g_diskDir = std::filesystem::temp_directory_path() / name;
    g_memoryDir =
        std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") / name : g_diskDir;
    std::filesystem::create_directories(g_diskDir);
    std::filesystem::create_directories(g_memoryDir);
    g_plainWeek = (g_diskDir / "plain.leq").string();
    g_britishWeek = (g_diskDir / "british.leq").string();
    g_octaveDays = (g_diskDir / "octave.leq").string();
    g_industrialDays = (g_diskDir / "industrial.leq").string();
    WriteWeek(g_plainWeek, kGuidelineGeneric);
    WriteWeek(g_britishWeek, kGuidelineBritish);
    WriteOctaveDays(g_octaveDays, kGuidelineGeneric);
    WriteOctaveDays(g_industrialDays, kGuidelineBritishIndustrial);
    ReportFallbacks();

    benchmark::RegisterBenchmark("AppendAtEndOfDay", AppendAtEndOfDay)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("OneMillisecond", OneMillisecond)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("AppendBuffered", AppendRecordToDisk<false>)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("AppendDurable", AppendRecordToDisk<true>)
        ->Unit(benchmark::kMicrosecond);
    // Each load pair is judged by its fastest repetitions, so that a ratio does not follow what
    // the disk and the memory did after the appends before them.
    bench::Fastest(benchmark::RegisterBenchmark("LoadPlainWeek", LoadPlainWeek))
        ->Unit(benchmark::kMillisecond);
    bench::Fastest(benchmark::RegisterBenchmark("LoadBritishWeek", LoadBritishWeek))
        ->Unit(benchmark::kMillisecond);
    bench::Fastest(benchmark::RegisterBenchmark("LoadOctaveDays", LoadOctaveDays))
        ->Unit(benchmark::kMillisecond);
    bench::Fastest(benchmark::RegisterBenchmark("LoadIndustrialDays", LoadIndustrialDays))
        ->Unit(benchmark::kMillisecond);
    const int status = bench::RunWithRatios(
        argc, argv,
        {{"AppendAtEndOfDay", "OneMillisecond", 1.0,
          "one append at record 86400, guideline 2, 15-minute rolling length (disk sync excluded)"},
         {"AppendDurable", "OneMillisecond", 100.0,
          "a durable record on this disk within a tenth of a one-second log interval"},
         {"AppendDurable", "AppendBuffered", 1e6, "durable against buffered append (information)"},
         {"LoadBritishWeek", "LoadPlainWeek", 1.5,
          "British week, 1-hour rolling length, against the same week as a plain log"},
         {"LoadIndustrialDays", "LoadOctaveDays", 1.5,
          "British Industrial octave log, two days, four bands, against the same as a plain "
          "octave log"}});

    std::error_code ignored;
    std::filesystem::remove_all(g_diskDir, ignored);
    std::filesystem::remove_all(g_memoryDir, ignored);
    return status;
}
