// A recording process killed at any moment must leave a log that loads and holds every record
// whose append had returned.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "LeqTestSupport.h"
#include "LiveLogTestSupport.h"

namespace quorvant {
namespace {

using test::FakeLiveEnvironment;
using test::IntervalAt;

// The child: records until killed, telling the parent each append that returned. A correction
// change now and then makes it replace the whole file as well.
[[noreturn]] void RecordUntilKilled(const std::string& path, int reportFd, unsigned seed)
{
    FakeLiveEnvironment environment;
    CLiveLog log(environment);
    log.CurrentInfo().guideline = kGuidelineBritish;
    log.CurrentInfo().guidelineParams.british.rollingLength = 30;
    LiveLogStart start;
    start.path = path;
    if (!log.StartLiveLog(start)) {
        _exit(3);
    }
    std::mt19937 random(seed);
    for (std::uint32_t t = 1;; ++t) {
        if (random() % 40 == 0) {
            log.RequestCorrectionChange((random() % 7) * 0.5, (random() % 5) * 0.25);
        }
        if (!log.AppendLiveRecord(IntervalAt(t))) {
            _exit(4);
        }
        if (write(reportFd, &t, sizeof t) != sizeof t) {
            _exit(5);
        }
    }
}

struct CrashRun {
    std::uint32_t lastReported = 0;
    int exitStatus = 0;  // of a child that ended by itself
};

// Kills the recorder `delay` after it started, or, with `afterFirstRecord`, after its first
// record returned: on a loaded machine the start alone can take longer than any delay.
CrashRun KillWhileRecording(const std::string& path, std::chrono::microseconds delay, unsigned seed,
                            bool afterFirstRecord)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        RecordUntilKilled(path, pipeFds[1], seed);
    }
    close(pipeFds[1]);
    CrashRun run;
    if (afterFirstRecord &&
        read(pipeFds[0], &run.lastReported, sizeof run.lastReported) != sizeof run.lastReported) {
        run.lastReported = 0;
    }
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    std::uint32_t reported = 0;
    while (read(pipeFds[0], &reported, sizeof reported) == sizeof reported) {
        run.lastReported = reported;
    }
    close(pipeFds[0]);
    return run;
}

void CheckCrashRuns(int runs)
{
    test::TempDir dir;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delay(0, 150000);  // up to 150 ms into the recording
    int withRecords = 0;
    int killedWhileWriting = 0;
    for (int n = 0; n < runs; ++n) {
        const std::string path = dir.File("crash" + std::to_string(n) + ".leq");
        // Two runs in three are killed while records are written, whatever the machine's load;
        // the others may also land in the start.
        const bool afterFirstRecord = n % 3 != 0;
        killedWhileWriting += afterFirstRecord ? 1 : 0;
        const CrashRun run =
            KillWhileRecording(path, std::chrono::microseconds(delay(random)), n, afterFirstRecord);
        ASSERT_EQ(run.exitStatus, 0) << "the child failed by itself in run " << n;
        if (!std::filesystem::exists(path)) {
            // Killed before the start was complete: no file at all, never half a header.
            EXPECT_EQ(run.lastReported, 0u) << "run " << n;
            continue;
        }
        CLeqData loaded;
        bool noData = false;
        if (!loaded.Load(path, noData)) {
            // Killed before the first record reached the file.
            EXPECT_TRUE(noData) << "run " << n;
            EXPECT_EQ(run.lastReported, 0u) << "run " << n;
            continue;
        }
        ++withRecords;
        // Every record whose append returned, and at most the one in flight besides.
        ASSERT_GE(loaded.RecordCount(), run.lastReported) << "run " << n;
        ASSERT_LE(loaded.RecordCount(), run.lastReported + 1) << "run " << n;
        for (std::uint32_t i = 0; i < loaded.RecordCount(); ++i) {
            const LogRecord record = loaded.BroadbandRecord(i);
            ASSERT_EQ(record.time, i + 1) << "run " << n;
            ASSERT_EQ(record.intervalLeq, static_cast<float>(IntervalAt(i + 1).intervalLeq));
        }
    }
    // Every kill after a returned record leaves a log with records.
    EXPECT_GE(withRecords, killedWhileWriting);
}

TEST(LiveLogCrashTest, KilledRecorderLeavesEveryReturnedRecord)
{
    CheckCrashRuns(25);
}

}  // namespace
}  // namespace quorvant
