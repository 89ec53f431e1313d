// quorvant-cli calibrate against the real simulator, the offset checked afterwards with the
// system's own snmpget.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "SimProcess.h"

namespace quorvant {
namespace {

using test::kTestCommunity;

// What a command left behind. The status stays -1 when the pipe could not be opened or the command
// did not exit by itself, so it matches none of the expected statuses.
struct CommandRun {
    int status = -1;
    std::string out;
};

// Runs a fixed command line built from numbers and constants only; stderr goes with stdout.
CommandRun RunCommand(const std::string& command)
{
    CommandRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        run.out += buffer;
    }
    // pclose waits for the command to end and returns a wait status, which has to be decoded
    // before it can be compared with an exit status.
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

class CalibrateCli : public ::testing::Test {
protected:
    CommandRun Calibrate(const std::string& options)
    {
        return RunCommand(std::string("'" QUORVANT_CLI_PATH "' calibrate --device ") + sim.Peer() +
                          " --community " + kTestCommunity + " " + options);
    }
    // The field calibration in tenths of a dB, as snmpget shows it.
    std::string OffsetTenths()
    {
        // The numeric object identifier needs no MIB files, so both ways of finding them are
        // emptied; -Oqv prints the bare value, which can be compared as text.
        const CommandRun run =
            RunCommand(std::string("MIBS= snmpget -v1 -Oqv -M /dev/null -c ") + kTestCommunity +
                       " " + sim.Peer() + " .1.3.6.1.4.1.41873.1.1.4.12.0");
        return run.out.substr(0, run.out.find('\n'));
    }

    test::SimProcess sim;
};

// The microphone error turns 94 dB into a mean of 93.20 dB. The old offset of 0.4 is not part of
// that mean, so the new one is 94 - 93.2 = 0.8 and replaces the old instead of being added to it.
// The factor is 10^(-0.8/20) = 0.9120.
TEST_F(CalibrateCli, WorkedExampleWritesTheNewOffset)
{
    ASSERT_TRUE(
        sim.Start({"--calibrator", "94@1000", "--mic-error", "-0.8", "--field-offset", "0.4"}));
    // A dry run measures and succeeds but must leave the device at its 4 tenths, which is checked
    // before the real run changes them.
    const CommandRun dry = Calibrate("--level 94 --dry-run");
    EXPECT_EQ(dry.status, 0) << dry.out;
    EXPECT_EQ(OffsetTenths(), "4");
    const CommandRun run = Calibrate("--level 94 --frequency 1000");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("mean 93.20 dB\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("offset 0.8 dB (was 0.4 dB)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("factor 0.9120\n"), std::string::npos) << run.out;
    EXPECT_EQ(OffsetTenths(), "8");
}

TEST_F(CalibrateCli, RefusalsExitWithTheirStatusAndTellTheOffsetHeld)
{
    // One refusal or near refusal: the simulator's options, the command's options and what must
    // come of them. The offset defaults to the 0.4 dB each simulator starts with; only the case
    // whose offset is taken names another.
    struct Case {
        std::vector<std::string> device;
        std::string options;
        int status;
        const char* message;
        const char* offsetAfter = "4";
    };
    const Case cases[] = {
        {{"--calibrator", "94", "--field-offset", "0.4"},
         "--level 107",
         7,
         "The sound level was out of range, please check your settings and/or equipment!\n"},
        {{"--calibrator", "139", "--field-offset", "0.4"},
         "--level 139",
         8,
         "The input was overloaded, please check your hardware!\n"},
        // The measurement stands, but the device takes no new offset.
        {{"--calibrator", "94", "--mic-error", "-0.8", "--field-offset", "0.4", "--refuse-sets"},
         "--level 94",
         4,
         "offset 0.8 dB (was 0.4 dB)\nfactor 0.9120\nFailed to set the field calibration!\n"
         "The device holds 0.4 dB.\n"},
        // The device takes the offset but its answer is lost: what it holds counts.
        {{"--calibrator", "94", "--mic-error", "-0.8", "--field-offset", "0.4",
          "--lose-set-answers"},
         "--level 94",
         0,
         "The device did not confirm the new offset, but holds it: 0.8 dB.\noffset written\n",
         "8"},
    };
    // Each case gets a simulator of its own, since its options and the offset it holds must not
    // carry over to the next.
    for (const Case& c : cases) {
        ASSERT_TRUE(sim.Start(c.device));
        const CommandRun run = Calibrate(c.options);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        EXPECT_EQ(OffsetTenths(), c.offsetAfter);
        sim.Stop();
    }
}

TEST_F(CalibrateCli, SilentDeviceAndBadOptions)
{
    // Started and stopped again so that the peer is a real address with nothing behind it.
    ASSERT_TRUE(sim.Start({"--calibrator", "94"}));
    sim.Stop();  // the port now answers nobody
    const CommandRun silent = Calibrate("--level 94");
    EXPECT_EQ(silent.status, 3);
    EXPECT_NE(silent.out.find("Failed to connect to the Norvex device!"), std::string::npos)
        << silent.out;
    // The device is still silent here, yet the status is 1 and not 3: the options are judged
    // before the device is contacted.
    for (const char* options : {"", "--level 183", "--level 94 --frequency 5", "--level x"}) {
        EXPECT_EQ(Calibrate(options).status, 1) << options;
    }
}

}  // namespace
}  // namespace quorvant
