#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "SimProcess.h"
#include "device/CNorvexKestrel.h"

namespace quorvant {
namespace {

constexpr const char* kAgent = "/usr/bin/snmpsimd";

// The device's objects as a recording of the third-party agent serves them, in OID order. The
// logger records: overload, fast maximum 90.0, slow maximum 60.0 / 70.0, Leq 60.0 / 60.0 and
// peak 80.0 / 75.0 dB.
constexpr const char* kRecording =
    "1.3.6.1.2.1.1.1.0|4|Norvex Kestrel Sound Level Meter (recorded)\n"
    "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.41873.1\n"
    "1.3.6.1.2.1.1.5.0|4|Kestrel\n"
    "1.3.6.1.2.1.1.6.0|4|Roof\n"
    "1.3.6.1.4.1.41873.1.1.1.1.0|2|654\n"
    "1.3.6.1.4.1.41873.1.1.1.3.0|2|612\n"
    "1.3.6.1.4.1.41873.1.1.1.24.0|4x|0000038402bc025802ee\n"
    "1.3.6.1.4.1.41873.1.1.1.29.0|4x|00010384025802580320\n"
    "1.3.6.1.4.1.41873.1.1.2.1.0|2|2\n"
    "1.3.6.1.4.1.41873.1.1.3.2.0|2|5150\n"
    "1.3.6.1.4.1.41873.1.1.3.3.0|4|2.05.3\n"
    "1.3.6.1.4.1.41873.1.1.4.2.0|2|1\n"
    "1.3.6.1.4.1.41873.1.1.4.4.0|2|500\n";

// snmpsimd serving the recording under the test community on a free loopback port.
class RecordedAgent {
public:
    bool Start()
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("quorvant-snmpsim-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_ / "data");
        std::filesystem::create_directories(folder_ / "cache");
        std::ofstream(folder_ / "data" / (std::string(test::kTestCommunity) + ".snmprec"))
            << kRecording;
        // Run as root, the agent serves as nobody: it must read the data and write its cache.
        for (const auto& path : {folder_, folder_ / "data", folder_ / "cache"}) {
            ::chmod(path.c_str(), 0777);
        }
        ::chmod((folder_ / "data" / (std::string(test::kTestCommunity) + ".snmprec")).c_str(),
                0644);
        port_ = test::FreeUdpPort();
        std::vector<std::string> args = {
            kAgent,
            "--data-dir=" + (folder_ / "data").string(),
            "--cache-dir=" + (folder_ / "cache").string(),
            "--agent-udpv4-endpoint=127.0.0.1:" + std::to_string(port_),
            "--v2c-arch",
            "--logging-method=null"};
        if (::geteuid() == 0) {
            args.insert(args.end(), {"--process-user=nobody", "--process-group=nogroup"});
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid_ > 0;
    }
    ~RecordedAgent()
    {
        test::StopChild(pid_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::uint16_t Port() const { return port_; }

private:
    std::filesystem::path folder_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
};

// Opens a client once the agent answers (it needs a few seconds to index its data).
bool OpenWhenAnswering(CNorvexKestrel& kestrel)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (kestrel.Open(test::kLoopback, 500, 1, true)) {
            return true;
        }
    }
    return false;
}

// The client against an SNMP agent that is not this project's: a reading's objects asked in one
// request come back in order, and the identity walk finds its rows among another agent's tree.
TEST(ThirdPartyAgent, ReadingsInOneRequestAndTheIdentityWalk)
{
    if (::access(kAgent, X_OK) != 0) {
        GTEST_SKIP() << kAgent << " is not installed (scripts/setup installs it)";
    }
    RecordedAgent agent;
    ASSERT_TRUE(agent.Start());
    CNorvexKestrel kestrel(DeviceLinkSettings{test::kTestCommunity, agent.Port()});
    ASSERT_TRUE(OpenWhenAnswering(kestrel));
    EXPECT_DOUBLE_EQ(kestrel.FirmwareVersion(), 2.05);

    LevelReading oneSecond;
    ASSERT_TRUE(kestrel.ReadLevels(false, oneSecond));
    EXPECT_DOUBLE_EQ(oneSecond.fast, 65.4);
    EXPECT_DOUBLE_EQ(oneSecond.slow, 61.2);
    EXPECT_TRUE(oneSecond.overload);
    EXPECT_DOUBLE_EQ(oneSecond.fastMax, 90.0);
    EXPECT_DOUBLE_EQ(oneSecond.slowMax, 60.0);
    EXPECT_DOUBLE_EQ(oneSecond.leq, 60.0);
    EXPECT_DOUBLE_EQ(oneSecond.peak, 80.0);
    LevelReading tenSeconds;
    ASSERT_TRUE(kestrel.ReadLevels(true, tenSeconds));
    EXPECT_FALSE(tenSeconds.overload);
    EXPECT_DOUBLE_EQ(tenSeconds.slowMax, 70.0);
    EXPECT_DOUBLE_EQ(tenSeconds.peak, 75.0);
    EXPECT_EQ(kestrel.ReadWeighting(true), 2);

    DeviceInfo info;
    ASSERT_TRUE(kestrel.ReadDeviceInfo(info));
    EXPECT_EQ(info.serialNumber, "5150");
    EXPECT_EQ(info.name, "Kestrel");
    EXPECT_EQ(info.location, "Roof");
    EXPECT_EQ(info.weighting, "dBC");
    EXPECT_DOUBLE_EQ(info.micSensitivity, 50.0);
    EXPECT_EQ(kestrel.Description(), "Norvex Kestrel Sound Level Meter, Serial: 5150");
}

}  // namespace
}  // namespace quorvant
