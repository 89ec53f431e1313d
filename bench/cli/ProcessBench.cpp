// What a user runs is a process: the command-line tool on a week of one-second records, timed
// from outside against the plain file tools on the same bytes, with the peak memory the kernel
// accounted to each child. Commands run in turn, A B A B ..., and each ratio is the median of
// the pairwise ratios, so a drift of the shared machine's speed does not skew it.
//
// usage: cli_process_bench PATH-TO-quorvant-cli [RUNS]

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "leq/LogInfoRecord.h"
#include "seal/SealKey.h"
#include "support/SealedWeekLog.h"
#include "support/WeekLogFile.h"

// Times pairs of commands and turns the results into a pass or fail exit status. RunOnce spawns
// one child and fills a ProcessCost, RunPair alternates two commands and condenses their costs
// into a PairResult, and Report and ReportMemory print it against a target and return whether it
// was met. main first writes its week logs into a temporary directory that all the commands share.
// It exits with 0 when every target is met, 1 when one is missed and 2 on wrong usage or failed
// setup.
extern char** environ;

namespace {

using namespace quorvant;

// Stays at zero with ok false unless the child was both started and reaped, so ok has to be read
// along with the numbers.
struct ProcessCost {
    double seconds = 0.0;
    double cpuSeconds = 0.0;  // user + system: what the process itself cost on a busy machine
    double peakBytes = 0.0;
    bool ok = false;
};

// Exit status of `evaluate` when a limit was exceeded: the command worked.
constexpr int kLimitExceeded = 10;

// Runs one command with its output thrown away; the wall time and the child's own peak
// resident memory.
ProcessCost RunOnce(const std::vector<std::string>& command)
{
    // The pointers borrow the strings in command, which outlive the spawn. posix_spawn wants
    // non-const pointers but does not write through them, and the list must end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is discarded; a child's error messages still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so process creation and loading count towards the wall
    // time.
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    ProcessCost cost;
    // Returns 0 on success and an error number otherwise. It does no PATH search, so argv[0] has
    // to be a path to the program.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        // wait4 reports the usage of this child alone, whereas RUSAGE_CHILDREN would mix in the
        // children reaped earlier.
        if (wait4(child, &status, 0, &usage) == child) {
            cost.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cost.cpuSeconds =
                static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
            // Linux gives ru_maxrss in units of 1024 bytes: 2048 becomes 2097152 bytes.
            cost.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
            // The exit code means something only after a normal exit, so a child killed by a
            // signal counts as failed.
            cost.ok = WIFEXITED(status) &&
                      (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kLimitExceeded);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return cost;
}

// Sorts its own copy, so the caller's run order survives. Needs at least one value. {3, 1, 2}
// gives 2, and {4, 1, 3, 2} gives 0.5 * (2 + 3) = 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Ratios are A over B, so a value below 1 means that A was the cheaper command.
struct PairResult {
    double medianA = 0.0;
    double medianB = 0.0;
    double medianRatio = 0.0;
    double medianCpuRatio = 0.0;
    double peakA = 0.0;  // largest over the runs
    bool ok = true;
};

PairResult RunPair(const std::vector<std::string>& a, const std::vector<std::string>& b, int runs)
{
    RunOnce(a);  // warm-up: page cache and dynamic loader alike
    RunOnce(b);
    std::vector<double> timesA, timesB, ratios, cpuRatios;
    PairResult result;
    for (int run = 0; run < runs; ++run) {
        const ProcessCost costA = RunOnce(a);
        const ProcessCost costB = RunOnce(b);
        result.ok = result.ok && costA.ok && costB.ok;
        timesA.push_back(costA.seconds);
        timesB.push_back(costB.seconds);
        // Dividing within a pair cancels a slowdown that hits both sides: 30 ms / 10 ms and then
        // 60 ms / 20 ms both give 3.
        ratios.push_back(costA.seconds / costB.seconds);
        // The divisor is at least 1 ms, since a tiny command can be charged almost no processor
        // time: 12 ms against 0 gives 12 rather than infinity.
        cpuRatios.push_back(costA.cpuSeconds / std::max(costB.cpuSeconds, 1e-3));
        result.peakA = std::max(result.peakA, costA.peakBytes);
    }
    result.medianA = Median(timesA);
    result.medianB = Median(timesB);
    result.medianRatio = Median(ratios);
    result.medianCpuRatio = Median(cpuRatios);
    return result;
}

// Only the wall-time ratio decides, and hitting the target exactly counts as met. One failed run
// in the pair makes it a miss whatever the ratio.
bool Report(const char* name, const PairResult& pair, double target, const char* meaning)
{
    const bool met = pair.ok && pair.medianRatio <= target;
    std::printf("ratio %-44s %8.3f (target <= %g) %s  %s; medians %.1f ms / %.1f ms%s\n", name,
                pair.medianRatio, target, met ? "MET" : "MISSED", meaning, pair.medianA * 1e3,
                pair.medianB * 1e3, pair.ok ? "" : " (a run failed)");
    // On a shared machine the wall time includes waiting for a processor; the processor time
    // the two processes used tells what the commands themselves cost.
    std::printf("      %-44s %8.3f (information: user + system time, same pairs)\n", "",
                pair.medianCpuRatio);
    return met;
}

bool ReportMemory(const char* name, double peakBytes, double recordBytes)
{
    // For 100 MB of records the limit is 1.2 * 100 + 16 = 136 MB, so a peak of 68 MB gives a ratio
    // of 0.5.
    const double limit = 1.2 * recordBytes + 16.0 * 1048576.0;
    const double ratio = peakBytes / limit;
    const bool met = ratio <= 1.0;
    std::printf(
        "ratio %-44s %8.3f (target <= 1) %s  peak %.1f MB against 1.2 x %.1f MB records + 16 MB\n",
        name, ratio, met ? "MET" : "MISSED", peakBytes / 1048576.0, recordBytes / 1048576.0);
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-quorvant-cli [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string cli = std::filesystem::absolute(argv[1]).string();
    // atoi yields 0 for text that is not a number, and the floor of 1 keeps Median from getting an
    // empty list.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    // The process id keeps benches running at the same time out of each other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("cli-process-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string plain = (dir / "week.leq").string();
    const std::string british = (dir / "british.leq").string();
    const std::string exported = (dir / "week.txt").string();
    const std::string copied = (dir / "copy.txt").string();
    if (!bench::WriteWeekLog(plain, kGuidelineGeneric, true) ||
        !bench::WriteWeekLog(british, kGuidelineBritish, true)) {
        std::fprintf(stderr, "cannot write the week logs in %s\n", dir.c_str());
        return 2;
    }
    const std::string sealed = (dir / "sealed.leq").string();
    seal::SealKeyPair key;
    if (!seal::MakeSealKey(key) || !bench::WriteSealedWeekLog(sealed, key)) {
        std::fprintf(stderr, "cannot write the sealed week log in %s\n", dir.c_str());
        return 2;
    }
    const double recordBytes = static_cast<double>(bench::kWeekRecords) * sizeof(LogRecord);

    const PairResult info = RunPair({cli, "info", plain, "--json"}, {"/bin/cat", plain}, runs);
    const PairResult british_info =
        RunPair({cli, "info", british, "--json"}, {cli, "info", plain, "--json"}, runs);
    // Order matters here: the export, run first even in the warm-up, creates the file that cp then
    // reads.
    const PairResult exporting =
        RunPair({cli, "export", plain, exported, "--weather"}, {"/bin/cp", exported, copied}, runs);
    const PairResult din = RunPair({cli, "evaluate", plain, "--profile", "din-15905-5", "--json"},
                                   {cli, "info", plain, "--json"}, runs);
    // Both sides read the sealed file, so the ratio sets verification against loading the same
    // log.
    const PairResult verify =
        RunPair({cli, "verify", sealed}, {cli, "info", sealed, "--json"}, runs);
    const PairResult swiss = RunPair({cli, "evaluate", plain, "--profile", "ch-v-nissg", "--json"},
                                     {cli, "info", plain, "--json"}, runs);

    // Reads the sizes of files on disk, so it must come before the directory is removed.
    std::printf("week: %u one-second records, %.1f MB file, %.1f MB export, %d runs each\n",
                bench::kWeekRecords, std::filesystem::file_size(plain) / 1048576.0,
                std::filesystem::file_size(exported) / 1048576.0, runs);
    bool met = Report("InfoWeekProcess / CatWeek", info, 3.0, "quorvant-cli info --json vs cat");
    // The call stands left of && met so that its line is printed even after an earlier miss; the
    // other way round, short-circuiting would skip it.
    met = ReportMemory("InfoWeekPeak / (1.2 x records + 16 MB)", info.peakA, recordBytes) && met;
    met = Report("InfoBritishWeekProcess / InfoPlainWeekProcess", british_info, 1.5,
                 "whole process, British against plain") &&
          met;
    met = Report("ExportWeatherWeekProcess / CopyExport", exporting, 6.0,
                 "quorvant-cli export --weather vs cp of its output") &&
          met;

    met = Report("EvaluateDinWeekProcess / InfoWeekProcess", din, 1.5,
                 "evaluate against DIN 15905-5 (30-min clock blocks, LCpeak) vs info") &&
          met;
    met = Report("EvaluateSwissWeekProcess / InfoWeekProcess", swiss, 1.5,
                 "evaluate against the Swiss ordinance (sliding hour, LAFmax) vs info") &&
          met;

    met = Report("VerifySealedWeekProcess / InfoWeekProcess", verify, 2.0,
                 "verify of a sealed week (a signed link a minute) vs info of it") &&
          met;

    std::error_code ignored;
    // With an error code passed in, a failed cleanup does not throw and leaves the verdict
    // unchanged.
    std::filesystem::remove_all(dir, ignored);
    return met ? 0 : 1;
}
