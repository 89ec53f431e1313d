/*
 * Checks that ReplaceFileContents also removes temporary files left behind by writers that have
 * died, which it tells by the process id in the name. The test plants a file of an ended process,
 * one of its own process and some near misses, then writes an unrelated file in the same folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/AtomicFile.h"

namespace quorvant {
namespace {

// A process id that belonged to a process that has ended.
pid_t EndedProcess()
{
    const pid_t child = fork();
    if (child == 0) {
        // Leaves without running the exit handlers or flushing the buffers copied from the test
        // program.
        _exit(0);
    }
    // Until it is waited for, an ended child still holds its process id and would look alive.
    waitpid(child, nullptr, 0);
    return child;
}

TEST(StaleTemporaryFiles, AWriterKilledMidWayLeavesNothingAfterTheNextWrite)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("quorvant-stale-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    const std::string dead = ".Run.leq.tmp" + std::to_string(EndedProcess()) + "-0-1234";
    const std::string alive = ".Run.leq.tmp" + std::to_string(getpid()) + "-0-99";
    // Names that only look alike are the user's: never touched.
    const std::string others[] = {".Run.leq.tmp", ".notes.tmp12x-1-2", "Run.leq.tmp1-2-3"};
    for (const std::string& name : {dead, alive, others[0], others[1], others[2]}) {
        std::ofstream(folder / name) << "x";
    }
    const std::string payload = "new";
    ASSERT_TRUE(
        ReplaceFileContents((folder / "Other.txt").string(), payload.data(), payload.size()));
    EXPECT_FALSE(std::filesystem::exists(folder / dead));
    // The process in this name is still running and might be in the middle of a write, so its file
    // has to stay.
    EXPECT_TRUE(std::filesystem::exists(folder / alive));
    for (const std::string& name : others) {
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorvant
