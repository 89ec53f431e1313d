// A live log read back by the real command-line tool: what was appended is what it shows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "LeqTestSupport.h"
#include "LiveLogTestSupport.h"

namespace quorvant {
namespace {

using test::FakeLiveEnvironment;

// Runs the tool through the shell and returns what it printed. Each call overwrites the same file
// in `dir`, so a result must be taken from the return value. A tool that cannot be started shows
// as a status other than 0.
std::string RunCli(const std::string& arguments, const test::TempDir& dir, int& status)
{
    const std::string out = dir.File("stdout");
    const std::string command =
        "TZ=UTC '" QUORVANT_CLI_PATH "' " + arguments + " >'" + out + "' 2>/dev/null";
    // Returns only when the command has ended, so the output is complete when it is read below.
    const int raw = std::system(command.c_str());
    // The raw value is a wait status, not an exit code; -1 marks a command that did not end by
    // itself.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream file(out, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(LiveLogCliTest, InfoAndDumpShowExactlyWhatWasAppended)
{
    test::TempDir dir;
    FakeLiveEnvironment environment;
    environment.now = 1700000000;
    environment.settings.leqCorrection = 0.5;
    CLiveLog log(environment);
    LiveLogStart start;
    start.path = dir.File("live.leq");
    start.slow = true;
    start.weatherIncluded = true;
    ASSERT_TRUE(log.StartLiveLog(start));
    // The order here is not the order of the dump: peak and overload come before the interval
    // level. The fractions used (.5 and .25) are exact in a float, so the printed text can be
    // compared literally.
    const LiveRecordValues records[] = {
        {1, 40.5, 70.25, 55, 60, 90, false, 55, 1, 20, 50, 3, 180},
        {2, 41, 75.5, 56, 61, 99.5, true, 58, 1, 21, 51, 2.5, 90},
        {3, 42, 72, 57, 62.5, 95, false, 60, 1, -255, -255, -255, -255},
    };
    for (const LiveRecordValues& values : records) {
        ASSERT_TRUE(log.AppendLiveRecord(values));
    }
    // Read while the log still runs (a crash leaves it like this), and after the stop.
    for (bool stopped : {false, true}) {
        // Only the stop sensitivity may change between the passes; the dump must be identical.
        if (stopped) {
            ASSERT_TRUE(log.StopLiveLog(0.05));
        }
        int status = -1;
        const std::string dump = RunCli("dump '" + start.path + "'", dir, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(dump,
                  "time,minLevel,maxLevel,level,sessionLeq,periodLeq,intervalLeq,duration,"
                  "overload,peak,flags,temperature,humidity,windSpeed,windDirection,reserved\n"
                  "1,40.5,70.25,55,60,0,55,1,0,90,0,20,50,3,180,-255\n"
                  "2,41,75.5,56,61,0,58,1,1,99.5,0,21,51,2.5,90,-255\n"
                  "3,42,72,57,62.5,0,60,1,0,95,0,-255,-255,-255,-255,-255\n")
            << (stopped ? "stopped" : "running");
        const std::string info = RunCli("info '" + start.path + "' --json", dir, status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(info.find("\"flags\":9,\"start_time\":1700000000,"), std::string::npos) << info;
        // The correction is stated but not added to the dumped levels: the first record still
        // shows 55, not 55.5.
        EXPECT_NE(info.find("\"leq_correction\":0.5,"), std::string::npos) << info;
        EXPECT_NE(info.find(stopped ? "\"sensitivity_stop\":0.05," : "\"sensitivity_stop\":0,"),
                  std::string::npos)
            << info;
        EXPECT_NE(info.find("\"record_count\":3,"), std::string::npos) << info;
        // Taken over all three records: maximum and peak from the second, minimum from the first,
        // final level from the third, and 1 + 1 + 1 seconds.
        EXPECT_NE(info.find("\"highest_level\":75.5,\"lowest_level\":40.5,\"highest_peak\":99.5,"
                            "\"final_leq\":62.5,\"duration\":3}"),
                  std::string::npos)
            << info;
    }
}

}  // namespace
}  // namespace quorvant
