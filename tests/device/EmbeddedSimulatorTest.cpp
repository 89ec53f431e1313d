// The simulator embedded in a process that is also a client: the SNMP library's global state
// serves both. The simulator starts first, as the demo mode does.
#include <gtest/gtest.h>

#include "CKestrelSimulator.h"
#include "SimProcess.h"
#include "device/CNorvexKestrel.h"

namespace quorvant {
namespace {

using test::kLoopback;
using test::kTestCommunity;

KestrelSimOptions OnFreePort()
{
    KestrelSimOptions options;
    options.port = test::FreeUdpPort();
    options.community = kTestCommunity;
    options.octave = true;
    return options;
}

TEST(EmbeddedSimulator, ClientAndAgentShareTheProcess)
{
    for (int run = 0; run < 2; ++run) {  // stopped and started again in the same process
        CKestrelSimulator simulator(OnFreePort());
        std::string error;
        ASSERT_TRUE(simulator.Start(error)) << error;
        CNorvexKestrel kestrel(DeviceLinkSettings{kTestCommunity, simulator.Options().port});
        ASSERT_TRUE(kestrel.Open(kLoopback, kDeviceTimeoutMs, kDeviceRetries, true)) << run;
        LevelReading reading;
        EXPECT_TRUE(kestrel.ReadLevels(false, reading));
        DeviceInfo info;
        ASSERT_TRUE(kestrel.ReadDeviceInfo(info));
        EXPECT_TRUE(info.octaveDataAvailable);
        EXPECT_TRUE(kestrel.WriteWeighting(2));
        kestrel.Close();
        simulator.Stop();
        EXPECT_FALSE(simulator.IsRunning());
    }
}

TEST(EmbeddedSimulator, OneAgentPerProcessAndBusyPortsAreReported)
{
    CKestrelSimulator first(OnFreePort());
    std::string error;
    ASSERT_TRUE(first.Start(error)) << error;
    CKestrelSimulator second(OnFreePort());
    EXPECT_FALSE(second.Start(error));
    EXPECT_FALSE(error.empty());
    first.Stop();

    // The port of a running process cannot be taken.
    test::SimProcess other;
    ASSERT_TRUE(other.Start());
    KestrelSimOptions clash = OnFreePort();
    clash.port = other.Port();
    CKestrelSimulator third(clash);
    EXPECT_FALSE(third.Start(error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

}  // namespace
}  // namespace quorvant
