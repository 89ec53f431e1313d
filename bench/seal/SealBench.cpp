// What sealing costs a station: the processor time of following a log recorded at one record a
// second (the records read back, their checks, a signed link a minute) as a share of one core,
// and the size of a week's seal against the week's log. One run, ratios printed against their
// targets; the exit status tells whether both were met.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"
#include "seal/CLogSealer.h"
#include "seal/SealKey.h"
#include "support/SealedWeekLog.h"

namespace {

using namespace quorvant;

constexpr std::size_t kPrefix = sizeof(LogHeader) + sizeof(LogInfoRecord);

struct Cost {
    double cpu = 0.0;   // seconds of this process's processor time
    double wall = 0.0;  // seconds, the disk's flushes included
};

double Clock(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <class Work>
Cost Measure(Work work)
{
    const double cpu = Clock(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = Clock(CLOCK_MONOTONIC);
    work();
    return {Clock(CLOCK_PROCESS_CPUTIME_ID) - cpu, Clock(CLOCK_MONOTONIC) - wall};
}

void AppendRecords(const std::string& path, std::uint32_t from, std::uint32_t count)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    for (std::uint32_t t = from; t < from + count; ++t) {
        LogRecord record{};
        record.time = t;
        record.level = record.intervalLeq = 50.0f + static_cast<float>(t % 13);
        record.duration = 1.0f;
        out.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
}

std::string NewLog(const std::filesystem::path& dir, const char* name)
{
    const std::string path = (dir / name).string();
    LogHeader header{};
    header.version = kCurrentLogVersion;
    header.startTime = 1700000000;
    LogInfoRecord info{};
    info.tag = kLogInfoTag;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    return path;
}

// One record read and checked after each append, no link due: what every second costs.
Cost FollowCost(const std::filesystem::path& dir, const seal::SealKeyPair& key, int records)
{
    const std::string path = NewLog(dir, "follow.leq");
    seal::CLogSealer sealer(key, std::chrono::hours(1));
    std::string error;
    sealer.Begin(path, error);
    AppendRecords(path, 1, 1);
    sealer.Follow(error);  // the first record is linked at once
    Cost total;
    for (int i = 0; i < records; ++i) {
        AppendRecords(path, 2 + i, 1);
        const Cost one = Measure([&] { sealer.Follow(error); });
        total.cpu += one.cpu;
        total.wall += one.wall;
    }
    return {total.cpu / records, total.wall / records};
}

// A minute's records linked and signed, the seal flushed: what every minute costs on top.
Cost LinkCost(const std::filesystem::path& dir, const seal::SealKeyPair& key, int links)
{
    const std::string path = NewLog(dir, "link.leq");
    seal::CLogSealer sealer(key, std::chrono::seconds(0));
    std::string error;
    sealer.Begin(path, error);
    Cost total;
    for (int i = 0; i < links; ++i) {
        AppendRecords(path, 1 + 60 * i, 60);
        const Cost one = Measure([&] { sealer.Follow(error); });
        total.cpu += one.cpu;
        total.wall += one.wall;
    }
    return {total.cpu / links, total.wall / links};
}

bool Report(const char* name, double value, double target, const char* meaning)
{
    const bool met = value <= target;
    std::printf("ratio %-40s %10.6f (target <= %g) %s  %s\n", name, value, target,
                met ? "MET" : "MISSED", meaning);
    return met;
}

}  // namespace

int main()
{
    const auto dir =
        std::filesystem::temp_directory_path() / ("seal-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    seal::SealKeyPair key;
    if (!seal::MakeSealKey(key)) {
        std::fprintf(stderr, "the signing library cannot be started\n");
        return 2;
    }
    const Cost follow = FollowCost(dir, key, 3600);
    const Cost link = LinkCost(dir, key, 300);
    const double cpuShare = follow.cpu + link.cpu / 60.0;  // of one second of one core
    const double wallShare = follow.wall + link.wall / 60.0;
    std::printf(
        "per record: %.1f us processor, %.1f us wall; per link: %.1f us processor, "
        "%.1f us wall\n",
        follow.cpu * 1e6, follow.wall * 1e6, link.cpu * 1e6, link.wall * 1e6);

    const std::string week = (dir / "week.leq").string();
    if (!bench::WriteSealedWeekLog(week, key)) {
        std::fprintf(stderr, "cannot write the sealed week log in %s\n", dir.c_str());
        return 2;
    }
    const double logBytes = static_cast<double>(std::filesystem::file_size(week));
    const double sealBytes = static_cast<double>(std::filesystem::file_size(week + ".seal"));
    std::printf("week: %.1f MB log, %.1f KB seal\n", logBytes / 1048576.0, sealBytes / 1024.0);

    bool met = Report("SealingCpu / OneCoreAtOneRecordPerSecond", cpuShare, 0.005,
                      "processor time of sealing a second of recording");
    std::printf("      %-40s %10.6f (information: wall time, the seal's flushes included)\n", "",
                wallShare);
    met = Report("WeekSeal / WeekLog", sealBytes / logBytes, 0.02,
                 "size of a week's seal, a signed link a minute") &&
          met;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return met ? 0 : 1;
}
