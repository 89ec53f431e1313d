/*
 * Runs the monitor command against simulated devices and judges the logs it leaves by reading them
 * back with the program's own info, dump and verify commands. Cli and Run hand a command line to
 * the shell and return its exit status and stdout, while stderr gathers in one file for the whole
 * test. Every test works in its own folder, removed afterwards. Option and configuration file
 * parsing is mostly tested by direct calls, without starting a process. Many tests run for as long
 * as the log they record.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "SimProcess.h"
#include "cli/MonitorOptions.h"

namespace quorvant::test {
namespace {

struct CommandResult {
    // Stays -1 when the command did not end by a normal exit, so it cannot be mistaken for a
    // status the program returned.
    int status = -1;
    std::string out;
};

class MonitorCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random number keeps tests that run at the same time out of each other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quorvant-monitor-cli-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // With the error code argument a failed removal does not throw, so leftovers cannot turn a
        // passed test into a failed one.
        std::filesystem::remove_all(folder_, ignored);
    }

    CommandResult Cli(const std::string& arguments) const
    {
        return Run(std::string(QUORVANT_CLI_PATH) + " " + arguments);
    }
    // Takes a whole shell line, for tests that need a background job, a signal or an environment
    // variable. The redirects are appended at its end and so apply to the last command only; a
    // list of commands needs braces around it if the output of all of them is wanted.
    CommandResult Run(const std::string& commandLine) const
    {
        const std::string outFile = (folder_ / "stdout.txt").string();
        // Stdout is replaced by each call, but stderr is appended to, so that a later info or dump
        // does not wipe out the messages of the monitor run before it.
        const std::string command =
            commandLine + " > '" + outFile + "' 2>> '" + (folder_ / "stderr.txt").string() + "'";
        const int raw = std::system(command.c_str());
        CommandResult result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(outFile);
        std::ostringstream text;
        text << in.rdbuf();
        result.out = text.str();
        return result;
    }

    std::string Log() const { return (folder_ / "run.leq").string(); }

    // A number of `info --json`.
    double InfoNumber(const std::string& key) const
    {
        // Reads one number out of the JSON by text search. The offset key.size() + 3 skips the
        // key, its two quotes and the colon: 13 characters for start_time. The conversion stops by
        // itself at the comma or brace after the number. A failed command or a missing key marks
        // the test as failed and gives -1.
        const CommandResult info = Cli("info '" + Log() + "' --json");
        const std::size_t at = info.out.find("\"" + key + "\":");
        if (info.status != 0 || at == std::string::npos) {
            ADD_FAILURE() << "no " << key << " in: " << info.out;
            return -1.0;
        }
        return std::stod(info.out.substr(at + key.size() + 3));
    }

    // Gives the stderr text of all runs of this test so far, not just of the latest one.
    std::string Stderr() const
    {
        std::ifstream in(folder_ / "stderr.txt");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The level column of every record of the log, as `dump` prints it.
    std::vector<std::pair<double, double>> TimesAndLevels() const { return TimesAndLevels(Log()); }
    // Returns one pair per record, the time in seconds since the start of the log and the level.
    // They are the first and fourth columns of dump; the minimum and maximum between them are read
    // only to get past them. A field that is no number makes the conversion throw, which fails the
    // test.
    std::vector<std::pair<double, double>> TimesAndLevels(const std::string& log) const
    {
        const CommandResult dump = Cli("dump '" + log + "'");
        EXPECT_EQ(dump.status, 0);
        std::vector<std::pair<double, double>> rows;
        std::istringstream lines(dump.out);
        std::string line;
        std::getline(lines, line);  // header
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string time, minLevel, maxLevel, level;
            std::getline(fields, time, ',');
            std::getline(fields, minLevel, ',');
            std::getline(fields, maxLevel, ',');
            std::getline(fields, level, ',');
            rows.emplace_back(std::stod(time), std::stod(level));
        }
        return rows;
    }

    std::filesystem::path folder_;
};

TEST_F(MonitorCommandTest, ThirtySecondsOfStepsAgainstTheSimulator)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "steps"}));
    const CommandResult run =
        Cli("monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" +
            Log() + "' --rate 250 --interval 1 --duration 30 --event Hall");
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Leq"), std::string::npos);

    const CommandResult info = Cli("info '" + Log() + "' --json");
    ASSERT_EQ(info.status, 0);
    const std::size_t at = info.out.find("\"record_count\":");
    ASSERT_NE(at, std::string::npos);
    // Fifteen is the length of the key with its quotes and colon, so the conversion begins at the
    // first digit.
    const int records = std::stoi(info.out.substr(at + 15));
    // Thirty seconds at one second each: thirty records, the last one not cut off.
    EXPECT_EQ(records, 30);
    EXPECT_NE(info.out.find("\"event\":\"Hall\""), std::string::npos);

    // The scenario holds each of six levels 10 dB apart for ten seconds (the device's weighting
    // shifts them all alike): all but the intervals that straddle a step lie on a step, and the
    // intervals follow each other second by second.
    const auto rows = TimesAndLevels();
    ASSERT_EQ(static_cast<int>(rows.size()), records);
    // The final Leq is the energy average of the levels; an interval that straddles a step has
    // the plain mean of two levels, so only those on a step are averaged.
    int onStep = 0;
    double energy = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double level = rows[i].second;
        // Expresses a level as steps above the first record. With a first level of 45 dB, 65 dB
        // gives 2.0 and lies on a step, while an interval half at 55 and half at 65 dB gives 1.5
        // and does not.
        const double stepsUp = (level - rows[0].second) / 10.0;
        // The tolerance of 0.06 steps is 0.6 dB. Six levels are at most five steps apart, so
        // anything further off is no level of the scenario.
        const bool steady =
            std::abs(stepsUp - std::round(stepsUp)) < 0.06 && std::abs(stepsUp) <= 5.0;
        onStep += steady ? 1 : 0;
        // Levels in dB cannot be averaged directly; each is turned into energy first and the mean
        // turned back below. Equal shares of 50 and 60 dB give about 57.4 dB, not 55.
        energy += steady ? std::pow(10.0, level / 10.0) : 0.0;
        if (i > 0) {
            // The exact comparison is intended: whole seconds have an exact form in a double, and
            // the records must neither drift nor skip.
            EXPECT_EQ(rows[i].first, rows[i - 1].first + 1.0);
        }
    }
    // Thirty seconds cross at most three changes of level, each of which can spoil one interval;
    // the fourth is allowance.
    EXPECT_GE(onStep, records - 4);
    const std::size_t leqAt = info.out.find("\"final_leq\":");
    ASSERT_NE(leqAt, std::string::npos);
    const double finalLeq = std::stod(info.out.substr(leqAt + 12));
    // The half decibel makes room for the straddling intervals, which are part of the logged Leq
    // but left out of this average.
    EXPECT_NEAR(finalLeq, 10.0 * std::log10(energy / onStep), 0.5);
}

TEST_F(MonitorCommandTest, SilentDeviceMidLogStillGivesAFinishedLog)
{
    SimProcess sim;
    // The device answers for 5 s, is silent for 5 s and then answers again, all within the 16 s of
    // the log.
    ASSERT_TRUE(sim.Start({"--scenario", "quiet", "--mute-after", "5", "--mute-for", "5"}));
    const CommandResult run =
        Cli("monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" +
            Log() + "' --rate 250 --interval 1 --duration 16 --quiet");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.empty());
    const auto rows = TimesAndLevels();
    ASSERT_GE(rows.size(), 7u);
    bool resumedAfterGap = false;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i].first, rows[i - 1].first);
        // Intervals without readings leave no record, so the silence shows as a jump in the times.
        // Three seconds are asked for rather than five, since the silence need not line up with
        // the intervals.
        resumedAfterGap = resumedAfterGap || rows[i].first - rows[i - 1].first >= 3.0;
    }
    EXPECT_TRUE(resumedAfterGap);
    // The times must go on counting through the silence. Were the gap closed up, the roughly
    // eleven records would end near 11 s instead.
    EXPECT_GE(rows.back().first, 13.0);
}

TEST_F(MonitorCommandTest, SlowDeviceIsLoggedAtOnceWithTrueTimesAndStopsOnSigterm)
{
    // Every answer 300 ms late: a walk of the device's objects takes about 15 s. It must hold up
    // neither the records nor the signal, nor shift the record times off the clock. The log
    // starts once the device has answered its weighting, a few round trips in.
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "steps", "--delay", "300"}));
    const std::time_t before = std::time(nullptr);
    const auto started = std::chrono::steady_clock::now();
    // The monitor runs in the background so that the shell can send it the signal after 12 s. The
    // final wait makes its exit status that of the whole line, which is how run.status comes to be
    // the monitor's.
    const CommandResult run = Cli(
        "monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" + Log() +
        "' --rate 250 --interval 1 --duration 60 --quiet & pid=$!; sleep 12; "
        "kill -TERM $pid; wait $pid");
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(run.status, 0) << Stderr();
    // Twelve seconds are the sleep itself, so stopping may take about three more. A run that first
    // finished its walk of the device, or its 60 s, would be over this.
    EXPECT_LT(took, 15.0);

    const auto rows = TimesAndLevels();
    ASSERT_GE(rows.size(), 2u);
    const double start = InfoNumber("start_time");
    EXPECT_GE(start, static_cast<double>(before));
    // The start time plus the last record's time must not lie in the future. The extra second is
    // needed because std::time cuts off the fraction.
    EXPECT_LE(start + rows.back().first, static_cast<double>(after) + 1.0);
    // Had the slow walk held up the records, the first would come much later than this.
    EXPECT_LE(rows.front().first, 4.0);
}

// Over a link 900 ms slow the log starts some ten seconds after the run, once the device has
// answered the round trips before it: the duration is still that of the log, not cut short by
// the allowance for a device that falls silent at the end.
TEST_F(MonitorCommandTest, ASlowLinkGetsTheWholeDurationLogged)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "steps", "--delay", "900"}));
    const CommandResult run =
        Cli("monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" +
            Log() + "' --rate 250 --interval 1 --duration 6 --quiet");
    EXPECT_EQ(run.status, 0) << Stderr();
    const auto rows = TimesAndLevels();
    ASSERT_FALSE(rows.empty()) << Stderr();
    // Exactly six: fewer would mean that the time spent waiting for the device was taken off the
    // duration, more that the log ran past it.
    EXPECT_EQ(rows.size(), 6u) << Stderr();
    EXPECT_GE(rows.back().first, 6.0);
}

TEST_F(MonitorCommandTest, WeatherIsLoggedWhenAskedForAndTheDeviceHasTheSensors)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "street", "--weather"}));
    const CommandResult run =
        Cli("monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" +
            Log() + "' --rate 250 --interval 1 --duration 4 --weather --quiet");
    ASSERT_EQ(run.status, 0) << Stderr();
    const CommandResult info = Cli("info '" + Log() + "' --json");
    EXPECT_NE(info.out.find("\"weather\":true"), std::string::npos) << info.out;
    const CommandResult dump = Cli("dump '" + Log() + "'");
    std::istringstream lines(dump.out);
    std::string line;
    std::getline(lines, line);  // header
    int records = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string field;
        // Reads twelve fields one over the other, so that the last one, column 11 counted from 0,
        // is left in the variable.
        for (int column = 0; column <= 11; ++column) {
            std::getline(fields, field, ',');
        }
        EXPECT_GT(std::stod(field), -255.0) << line;  // the temperature
        ++records;
    }
    EXPECT_GE(records, 2);

    // A device without the sensors: the log has none, and the user is told.
    SimProcess plain;
    ASSERT_TRUE(plain.Start({"--scenario", "street"}));
    const std::string other = (folder_ / "plain.leq").string();
    ASSERT_EQ(Cli("monitor --device " + plain.Peer() + " --community " + kTestCommunity +
                  " --out '" + other + "' --rate 250 --interval 1 --duration 3 --weather --quiet")
                  .status,
              0);
    // Asking for weather from a device without sensors is no failure: the run above ends with 0,
    // and only this message tells the user.
    EXPECT_NE(Stderr().find("no weather sensors"), std::string::npos) << Stderr();
}

TEST_F(MonitorCommandTest, NothingLoggedIsAFailureWithAReason)
{
    SimProcess sim;
    // The device does answer, but with packets that cannot be used, so the run must end with a
    // failure status rather than an empty log and a 0.
    ASSERT_TRUE(sim.Start({"--scenario", "street", "--malformed"}));
    const CommandResult run =
        Cli("monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" +
            Log() + "' --rate 250 --interval 1 --duration 4 --quiet");
    EXPECT_EQ(run.status, kMonitorNoDevice);
    EXPECT_NE(Stderr().find("nothing was logged"), std::string::npos) << Stderr();
}

TEST_F(MonitorCommandTest, FullDiskIsReportedAtOnceAndNoRecordIsLost)
{
    // A private tmpfs of three pages: the records cross into the log's second page after 34 s,
    // while a filler holds the rest; the filler goes at 40 s.
    if (std::system("unshare -rm true 2>/dev/null") != 0) {
        GTEST_SKIP() << "no private mount namespace for a small tmpfs on this machine";
    }
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "street"}));
    // This folder is only the mount point. The small file system on it exists inside the private
    // namespace alone, so the script copies the log to copy.leq before its shell ends.
    const std::string disk = (folder_ / "disk").string();
    std::filesystem::create_directories(disk);
    const std::string copy = (folder_ / "copy.leq").string();
    // Run by the outer shell inside double quotes: its own variables are escaped.
    const std::string script =
        "mount -t tmpfs -o size=12k tmpfs '" + disk + "' || exit 9; " + QUORVANT_CLI_PATH +
        " monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" + disk +
        "/run.leq' --rate 250 --interval 1 --duration 44 --quiet 2>> '" +
        (folder_ / "stderr.txt").string() + "' & pid=\\$!; sleep 2; dd if=/dev/zero of='" + disk +
        "/fill' bs=1k 2>/dev/null; sleep 38; rm '" + disk +
        "/fill'; wait \\$pid; status=\\$?; cp '" + disk + "/run.leq' '" + copy +
        "'; exit \\$status";
    // The script waits 2 s, fills the disk, and frees it 38 s later, at 40 s of the 44 s run. It
    // stores the monitor's status before the copy, because cp would replace it, and exits with it
    // at the end. Status 9 is kept for a mount that failed.
    const int raw = std::system(("unshare -rm sh -c \"" + script + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    ASSERT_NE(WEXITSTATUS(raw), 9) << "tmpfs could not be mounted";
    // The run reports the write failure in its status even though writing worked again before the
    // end.
    EXPECT_EQ(WEXITSTATUS(raw), kMonitorLogFailed) << Stderr();
    const std::string err = Stderr();
    const std::size_t failed = err.find("could not be written (is the disk full?)");
    const std::size_t back = err.find("written again");
    EXPECT_NE(failed, std::string::npos) << err;
    EXPECT_NE(back, std::string::npos) << err;
    EXPECT_LT(failed, back);

    const auto rows = TimesAndLevels(copy);
    ASSERT_GE(rows.size(), 40u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // The records made while the disk was full must be in the log too, each with its own time;
        // one lost during that spell would leave a step of 2 s here.
        EXPECT_EQ(rows[i].first, rows[i - 1].first + 1.0) << i;
    }
}

TEST_F(MonitorCommandTest, SnmpFoldersOfKilledRunsAreRemovedAtTheNextStart)
{
    // The library's folder lives in the user's runtime folder, named after its process.
    const std::filesystem::path runtime = folder_ / "runtime";
    std::filesystem::create_directories(runtime);
    // Creates a process only to obtain the number of one that is gone. _exit ends the child at
    // once, without running the exit handlers and flushing the buffers it inherited from the test
    // program.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    // Until it is waited for, an ended child still holds its process number and would look alive.
    waitpid(child, nullptr, 0);
    const auto stale = runtime / ("quorvant-snmp-" + std::to_string(child) + "-AbC123");
    // Named after the test process itself, which is running, so this folder must be left alone.
    const auto live = runtime / ("quorvant-snmp-" + std::to_string(getpid()) + "-XyZ789");
    // The subfolder makes the stale folder non-empty: removing it has to take its contents along.
    std::filesystem::create_directories(stale / "cert_indexes");
    std::filesystem::create_directories(live);
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "quiet"}));
    const CommandResult run =
        Run("env XDG_RUNTIME_DIR='" + runtime.string() + "' " + QUORVANT_CLI_PATH +
            " monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" +
            Log() + "' --rate 250 --interval 1 --duration 2 --quiet");
    EXPECT_EQ(run.status, 0) << Stderr();
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
        left.push_back(entry.path().filename().string());
    }
    // Only the live folder may remain, which also requires that the run took away the one it made
    // for itself.
    EXPECT_EQ(left, std::vector<std::string>{live.filename().string()});
}

TEST_F(MonitorCommandTest, DeviceThatNeverAnswers)
{
    // A free port has nobody to answer on it. The run must give up with its own status and must
    // not leave an empty log file behind.
    const CommandResult run = Cli("monitor --device 127.0.0.1:" + std::to_string(FreeUdpPort()) +
                                  " --out '" + Log() + "' --duration 5");
    EXPECT_EQ(run.status, kMonitorNoDevice);
    EXPECT_FALSE(std::filesystem::exists(Log()));
}

// Readings came, but the run was stopped before a 10-second interval closed: the reason says so,
// and does not blame a device that answered.
TEST_F(MonitorCommandTest, ARunStoppedBeforeTheFirstIntervalSaysWhyNothingWasLogged)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "quiet"}));
    // In braces, so that the program's own output is the one captured.
    const CommandResult run =
        Run("{ " + std::string(QUORVANT_CLI_PATH) + " monitor --device " + sim.Peer() +
            " --community " + kTestCommunity + " --out '" + Log() +
            "' --rate 250 --interval 10 --quiet & pid=$!; sleep 3; "
            "kill -INT $pid; wait $pid; }");
    // The status is the same as for a device that never answers, so only the text on stderr can
    // tell the two apart.
    EXPECT_EQ(run.status, kMonitorNoDevice);
    EXPECT_NE(Stderr().find("the run ended before the first log interval closed"),
              std::string::npos)
        << Stderr();
    EXPECT_EQ(Stderr().find("no valid reading"), std::string::npos) << Stderr();
}

TEST(MonitorOptionsTest, RejectsWhatCannotRun)
{
    // Most rows are a valid device and output with one thing wrong. Some are wrong only as a pair:
    // a rate of 1000 does not go with a 1-second interval, though 500 does further down. The last
    // row ends in the middle of a UTF-8 character.
    const std::vector<std::vector<std::string>> refused = {
        {"--out", "x.leq"},
        {"--device", "127.0.0.1"},
        {"--device", "nohost", "--out", "x.leq"},
        {"--device", "127.0.0.1:0", "--out", "x.leq"},
        {"--device", "127.0.0.1", "--out", "x.leq", "--rate", "300"},
        {"--device", "127.0.0.1", "--out", "x.leq", "--rate", "1000", "--interval", "1"},
        {"--device", "127.0.0.1", "--out", "x.leq", "--interval", "5"},
        {"--device", "127.0.0.1", "--out", "x.leq", "--guideline", "swiss"},
        {"--device", "127.0.0.1", "--out", "x.leq", "--restart-hours", "0"},
        {"--device", "127.0.0.1", "--out", "x.leq", "--duration"},
        {"--device", "127.0.0.1", "--out", "x.leq", "--community", std::string(256, 'c')},
        // A path cut to fit the settings would be another file.
        {"--device", "127.0.0.1", "--out", "/tmp/" + std::string(251, 'a') + ".leq"},
        // The log holds Windows-1252 text: these would be stored as question marks.
        {"--device", "127.0.0.1", "--out", "x.leq", "--place", "\xe6\x9d\xb1\xe4\xba\xac"},
        {"--device", "127.0.0.1", "--out", "x.leq", "--event", "Caf\xc3"},
    };
    for (const auto& arguments : refused) {
        MonitorOptions options;
        std::string error;
        EXPECT_FALSE(ParseMonitorOptions(arguments, options, error)) << arguments.back();
        EXPECT_FALSE(error.empty());
    }
    MonitorOptions longest;
    std::string error;
    // The limit is tested from both sides: 255 characters are accepted here, 256 are refused in
    // the table above.
    EXPECT_TRUE(ParseMonitorOptions(
        {"--device", "127.0.0.1", "--out", "x.leq", "--community", std::string(255, 'c')}, longest,
        error));
    EXPECT_FALSE(ParseMonitorOptions(
        {"--device", "127.0.0.1", "--out", "x.leq", "--community", std::string(400, 'c')}, longest,
        error));
    // The message gives the length the user typed, 400, and not a length already cut to the limit.
    EXPECT_EQ(error, "The device community is longer than 255 characters (400).");
    MonitorOptions longestPath;
    // This path has 5 + 250 + 4 = 259 characters and is the longest accepted; the one in the table
    // has a single character more.
    EXPECT_TRUE(ParseMonitorOptions(
        {"--device", "127.0.0.1", "--out", "/tmp/" + std::string(250, 'a') + ".leq"}, longestPath,
        error))
        << error;
    MonitorOptions options;
    ASSERT_TRUE(ParseMonitorOptions({"--device", "10.0.0.7:1161", "--out", "x.leq", "--guideline",
                                     "british-industrial", "--interval", "1", "--rate", "500"},
                                    options, error));
    EXPECT_EQ(options.address, 0x0A000007u);
    EXPECT_EQ(options.port, 1161);
    EXPECT_EQ(options.guideline, 5);
    EXPECT_DOUBLE_EQ(options.interval, 1.0);

    MonitorOptions western;
    // The options arrive as UTF-8. These letters take two bytes each there but have a form in
    // Windows-1252, so the text is accepted.
    ASSERT_TRUE(ParseMonitorOptions({"--device", "127.0.0.1", "--out", "x.leq", "--event",
                                     "F\xc3\xaate \xc3\xa5 \xc3\xa4 \xc3\xb6 \xc3\x9f"},
                                    western, error))
        << error;
    // One character without a form is enough to refuse the whole text, and the message repeats it
    // unchanged.
    EXPECT_FALSE(ParseMonitorOptions(
        {"--device", "127.0.0.1", "--out", "x.leq", "--place", "Hall \xe6\x9d\xb1"}, western,
        error));
    EXPECT_EQ(error,
              "--place: the log keeps its texts in Windows-1252, which has no form for some "
              "characters of 'Hall \xe6\x9d\xb1'");
}

// A sealed run ends with a seal that verifies every record; one killed while recording leaves a
// seal that verifies up to its last link and counts the records after it.
TEST_F(MonitorCommandTest, SealedLogsVerifyAfterAStopAndAfterAKill)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "steps"}));
    // The test does not create this file: the first sealed run does, with the public half beside
    // it under the same name plus .pub.
    const std::string key = (folder_ / "station.key").string();
    // Ends inside an open quote, so each use appends the path of the log and then the closing
    // quote.
    const std::string base = "monitor --device " + sim.Peer() + " --community " + kTestCommunity +
                             " --rate 250 --interval 1 --seal-key '" + key + "' --out '";
    ASSERT_EQ(Cli(base + Log() + "' --duration 4").status, 0) << Stderr();
    // Compared for equality: the new key must be readable and writable by its owner and by nobody
    // else.
    EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    CommandResult verify = Cli("verify '" + Log() + "' --key '" + key + ".pub' --json");
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_NE(verify.out.find("\"verdict\":\"intact\",\"first_bad_record\":null,"
                              "\"header_altered\":false,\"unsealed_records\":0,"),
              std::string::npos)
        << verify.out;

    const std::string killed = (folder_ / "killed.leq").string();
    // SIGKILL cannot be caught, so the program gets no chance to finish its seal. Without a
    // --duration the run is sure to be still recording after 6 s.
    Run("timeout -s KILL 6 " + std::string(QUORVANT_CLI_PATH) + " " + base + killed + "'");
    verify = Cli("verify '" + killed + "' --key '" + key + ".pub' --json");
    EXPECT_EQ(verify.status, 0) << verify.out << Stderr();
    EXPECT_NE(verify.out.find("\"verdict\":\"intact\""), std::string::npos) << verify.out;
    // Here the text must not be found: a count of 0 would claim that the kill lost nothing, while
    // records after the last link are not covered.
    EXPECT_EQ(verify.out.find("\"unsealed_records\":0,"), std::string::npos)
        << "the records after the first link are counted: " << verify.out;

    // Changing a record the killed run sealed is found.
    std::fstream file(killed, std::ios::in | std::ios::out | std::ios::binary);
    // The sum is a position inside the first record, which is why verify is expected to name
    // record 0 below.
    file.seekp(62 + 2022 + 12);
    file.put('\x7f');
    // Closing writes the buffered byte to the file; verify, a separate process, would otherwise
    // still read the old one.
    file.close();
    verify = Cli("verify '" + killed + "' --key '" + key + ".pub' --json");
    EXPECT_EQ(verify.status, 9) << verify.out;
    EXPECT_NE(verify.out.find("\"first_bad_record\":0,"), std::string::npos) << verify.out;

    // A key others may read is refused before anything is logged.
    std::filesystem::permissions(key, std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    const std::string refused = (folder_ / "refused.leq").string();
    EXPECT_EQ(Cli(base + refused + "' --duration 2").status, 1);
    EXPECT_NE(Stderr().find("chmod 600"), std::string::npos) << Stderr();
    // The key is checked before the log is created, so a refused run leaves no file.
    EXPECT_FALSE(std::filesystem::exists(refused));
}

}  // namespace
}  // namespace quorvant::test

namespace quorvant::test {
namespace {

// Adds files with chosen contents and permissions to the folder and the command helpers of the
// base fixture.
class MonitorConfigTest : public MonitorCommandTest {
protected:
    // Writes a file into the test's folder and returns its path. The mode defaults to owner only,
    // because password files open to others are refused; tests of that refusal pass 0644. A second
    // call with the same name replaces the contents.
    std::string File(const std::string& name, const std::string& text, int mode = 0600) const
    {
        const std::string path = (folder_ / name).string();
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is handed out.
        std::ofstream(path) << text;
        std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
        return path;
    }
};

// A station configured by one file: the file's options, with the command line's winning.
TEST_F(MonitorConfigTest, AStationRunsFromItsFileAndTheCommandLineWins)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "steps"}));
    // The file names this path but the command line names another, so it must not exist after the
    // run.
    const std::string elsewhere = (folder_ / "from-file.leq").string();
    const std::string config = File("hall.conf",
                                    "# Hall ä, east side\n"
                                    "device = " +
                                        sim.Peer() +
                                        "\n"
                                        "community = " +
                                        kTestCommunity +
                                        "\n"
                                        "out = " +
                                        elsewhere +
                                        "\n"
                                        "  interval = 1  \n"
                                        "duration = 600\n"
                                        "event = \" Mätning \"\n"
                                        "quiet = true\n"
                                        "weather = false\n");
    // Both options also stand in the file. The 600 s there would keep the test waiting for ten
    // minutes if the command line did not win.
    const CommandResult run =
        Cli("monitor --config '" + config + "' --out '" + Log() + "' --duration 3");
    ASSERT_EQ(run.status, 0) << Stderr();
    EXPECT_EQ(run.out.find("Leq"), std::string::npos) << "quiet from the file: " << run.out;
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    EXPECT_GE(TimesAndLevels().size(), 2u);
    EXPECT_LE(TimesAndLevels().size(), 4u) << "the command line's --duration 3 wins";
    // The quotes in the file keep the blanks around the name, while those around interval are
    // dropped. The letter ä comes back as UTF-8.
    EXPECT_NE(Cli("info '" + Log() + "' --json").out.find("\"event\":\" M\xc3\xa4tning \""),
              std::string::npos);
}

// Each fault names the file, the line and the key; nothing runs.
TEST_F(MonitorConfigTest, EachFaultNamesItsLineAndKey)
{
    const std::string open = File("open.pass", "secret\n", 0644);
    const std::string base = "device = 127.0.0.1\nout = x.leq\n";
    struct Case {
        std::string text;
        std::string error;  // after "FILE:"
    };
    const Case cases[] = {
        {base + "rate = 300\n", "3: rate: invalid value '300' for --rate"},
        {base + "colour = blue\n", "3: colour: unknown key"},
        {base + "[station]\n", "3: expected KEY = VALUE"},
        {"device 127.0.0.1\n", "1: expected KEY = VALUE"},
        {base + "\n# later\ndevice = 10.0.0.1\n", "5: device: given twice (first on line 1)"},
        {base + "quiet = yes\n", "3: quiet: needs true or false, not 'yes'"},
        {base + "config = other.conf\n", "3: config: a configuration file cannot name another"},
        {base +
             "smtp = mail.example.org\nmail-to = a@example.org\nmail-from = b@example.org\n"
             "smtp-user = station\nsmtp-password-file = " +
             open + "\n",
         " --smtp-password-file " + open + ": is open to other users; chmod 600 it"},
    };
    for (const Case& c : cases) {
        const std::string config = File("station.conf", c.text);
        MonitorOptions options;
        std::string error;
        EXPECT_FALSE(ParseMonitorOptions({"--config", config}, options, error)) << c.text;
        // The password file's fault is found when the file is opened, and its message has no
        // configuration file or line in front. That case is stored with a leading blank, which is
        // removed here; the others get the path and a colon put before them.
        EXPECT_EQ(error, c.text.find("smtp-password-file") == std::string::npos
                             ? config + ":" + c.error
                             : c.error.substr(1))
            << c.text;
    }
    MonitorOptions options;
    std::string error;
    EXPECT_FALSE(
        ParseMonitorOptions({"--config", (folder_ / "none.conf").string()}, options, error));
    // Searching backwards from position 0 can match only at the very start, so the message has to
    // begin with the path.
    EXPECT_EQ(error.rfind((folder_ / "none.conf").string() + ": ", 0), 0u) << error;
}

// The password of the SMTP login comes from a file only its owner may read.
TEST_F(MonitorConfigTest, ThePasswordFileGivesTheLogin)
{
    // Only the first line counts: its Windows line ending is dropped with the rest of the file,
    // while the blank inside the password is kept.
    const std::string password = File("smtp.pass", "s3cret pass\r\nignored\n");
    const std::string config = File("mail.conf",
                                    "device = 127.0.0.1\nout = x.leq\nsmtp = mail.example.org\n"
                                    "mail-to = a@example.org\nmail-from = b@example.org\n"
                                    "smtp-user = station\nsmtp-password-file = " +
                                        password + "\n");
    MonitorOptions options;
    std::string error;
    ASSERT_TRUE(ParseMonitorOptions({"--config", config}, options, error)) << error;
    EXPECT_STREQ(options.mail.record.password, "s3cret pass");
}

// The shipped example runs as it stands and shows every option `monitor` takes as a key.
TEST_F(MonitorConfigTest, TheShippedExampleIsValidAndNamesEveryOption)
{
    MonitorOptions options;
    std::string error;
    // The example is only parsed, not run, so its output folder need not exist on the machine.
    ASSERT_TRUE(ParseMonitorOptions({"--config", QUORVANT_STATION_EXAMPLE}, options, error))
        << error;
    EXPECT_EQ(options.output, "/var/lib/quorvant/hall.leq");
    EXPECT_TRUE(options.quiet);

    std::ifstream file(QUORVANT_STATION_EXAMPLE);
    std::ostringstream example;
    example << file.rdbuf();
    const CommandResult help = Cli("help monitor");
    ASSERT_EQ(help.status, 0);
    // The help text serves as the list of options, so that a new option missing from the example
    // fails this test without anyone extending a list here.
    std::istringstream lines(help.out.substr(help.out.find("\nOptions:\n")));
    std::string line;
    int keys = 0;
    while (std::getline(lines, line)) {
        // Lines that do not start an option, such as continuations, are passed over. So is
        // --config, which a configuration file may not contain.
        if (line.rfind("  --", 0) != 0 || line.rfind("  --config ", 0) == 0) {
            continue;
        }
        // Cuts the name out between the dashes and the next blank: in "  --rate N" it starts at 4
        // and the blank is at 8, which gives "rate".
        const std::string key = line.substr(4, line.find(' ', 4) - 4);
        // A key counts when it is set or when it is commented out with a semicolon. The newline in
        // front ties the match to the start of a line, so the end of a longer key does not pass
        // for a shorter one.
        const bool named = example.str().find("\n" + key + " = ") != std::string::npos ||
                           example.str().find("\n;" + key + " = ") != std::string::npos;
        EXPECT_TRUE(named) << key << " is not in the example";
        ++keys;
    }
    // Guards the loop itself: if the layout of the help changed and no line matched, the test
    // would otherwise pass without having checked a key.
    EXPECT_GE(keys, 30);
}

}  // namespace
}  // namespace quorvant::test
