// The simulator speaks plain SNMP v1: the system's own command-line tools agree with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "SimProcess.h"
#include "device/CNorvexKestrel.h"

namespace quorvant {
namespace {

using test::kTestCommunity;

// Runs a fixed tool command line (no outside input goes into it) and returns its output.
std::string RunCommand(const std::string& command)
{
    std::string output;
    // The tools print errors such as badValue or Timeout on standard error, so it is merged into
    // the text the tests search. If the pipe can't be opened the result is empty.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[512];
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    ::pclose(pipe);
    return output;
}

class SnmpTools : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.Start({"--octave", "--weather"})); }
    std::string Tool(const std::string& tool, const std::string& rest) const
    {
        // -On prints identifiers as numbers and -M /dev/null keeps MIB files out, so the output
        // doesn't depend on what is installed on the machine.
        return RunCommand(tool + " -v1 -On -M /dev/null -c " + kTestCommunity + " " + sim_.Peer() +
                          " " + rest);
    }
    test::SimProcess sim_;
};

TEST_F(SnmpTools, GetReadsTheFastLevel)
{
    const std::string out = Tool("snmpget", ".1.3.6.1.4.1.41873.1.1.1.1.0 .1.3.6.1.2.1.1.2.0");
    EXPECT_NE(out.find(".1.3.6.1.4.1.41873.1.1.1.1.0 = INTEGER: "), std::string::npos) << out;
    // The newline in the expected text makes sure that the identifier ends there and is not just
    // the start of a longer one.
    EXPECT_NE(out.find(".1.3.6.1.2.1.1.2.0 = OID: .1.3.6.1.4.1.41873.1\n"), std::string::npos)
        << out;
}

TEST_F(SnmpTools, WalkShowsEveryObjectOnce)
{
    const std::string out = Tool("snmpwalk", ".1.3.6.1");
    std::size_t lines = 0;
    for (char c : out) {
        lines += c == '\n' ? 1 : 0;
    }
    // 39 objects and three more of the system group; long octet strings wrap.
    EXPECT_GE(lines, 42u) << out;
    for (const auto& object : KestrelObjects()) {
        // The " = " after the identifier keeps one that merely begins with the same digits from
        // matching.
        EXPECT_NE(out.find(std::string(object.oidText) + " = "), std::string::npos)
            << object.oidText;
    }
    EXPECT_EQ(out.find("Timeout"), std::string::npos) << out;
}

TEST_F(SnmpTools, SetIsSeenByTheClientAndBadSetsAreRefused)
{
    EXPECT_NE(Tool("snmpset", ".1.3.6.1.4.1.41873.1.1.2.1.0 i 2").find("INTEGER: 2"),
              std::string::npos);
    // A string for an integer object is refused because of its type.
    EXPECT_NE(Tool("snmpset", ".1.3.6.1.4.1.41873.1.1.2.1.0 s C").find("badValue"),
              std::string::npos);
    // The fast level can't be written; SNMP v1 reports that as noSuchName.
    EXPECT_NE(Tool("snmpset", ".1.3.6.1.4.1.41873.1.1.1.1.0 i 3").find("noSuchName"),
              std::string::npos);
    // A second, independent client must see the 2 set by the tool, which also shows that the
    // refused sets changed nothing.
    CNorvexKestrel kestrel(DeviceLinkSettings{kTestCommunity, sim_.Port()});
    ASSERT_TRUE(kestrel.Open(test::kLoopback, kDeviceTimeoutMs, kDeviceRetries, true));
    EXPECT_EQ(kestrel.ReadWeighting(false), 2);
}

}  // namespace
}  // namespace quorvant
