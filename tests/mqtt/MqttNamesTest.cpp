#include <gtest/gtest.h>

#include <string>

#include "mqtt/MqttNames.h"

namespace quorvant {
namespace {

TEST(MqttNamesTest, StationNamesAcceptUtf8AndRefuseWhatCouldLeaveALevelOrAFolder)
{
    const std::string longest(64, 'x');
    for (const std::string name :
         {"Scen Å", "Bühne-2", "舞台", "a", "..a", "a.b", longest.c_str()}) {
        std::string why;
        EXPECT_TRUE(IsValidStationName(name, &why)) << name << ": " << why;
    }
    const struct {
        std::string name;
        const char* reason;
    } refused[] = {
        {"", "empty"},
        {".", "\"..\""},
        {"..", "\"..\""},
        {"a/b", "'/'"},
        {"../etc", "'/'"},
        {"a+b", "'+'"},
        {"#", "'#'"},
        {"tab\there", "control"},
        {std::string("nul\0x", 5), "control"},
        {"del\x7f", "control"},
        {std::string(65, 'x'), "64 bytes"},
        {"\xff", "UTF-8"},
        {"Sc\xc3", "UTF-8"},            // cut sequence
        {"\xc0\xaf", "UTF-8"},          // overlong '/'
        {"\xe0\x80\xaf", "UTF-8"},      // overlong '/'
        {"\xed\xa0\x80", "UTF-8"},      // surrogate
        {"\xf4\x90\x80\x80", "UTF-8"},  // beyond U+10FFFF
        {"a\xc2\x85", "control"},       // C1 next line
    };
    for (const auto& c : refused) {
        std::string why;
        EXPECT_FALSE(IsValidStationName(c.name, &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

TEST(MqttNamesTest, LogIdsAreStartTimeAndTheGenericHashOfTheBaseName)
{
    // Reference values from an independent BLAKE2b (32-byte digest, first four bytes).
    EXPECT_EQ(MakeLogId(1797703380, "Scen Å 2026-12-19 19.03.leq"), "1797703380-a3e7335e");
    EXPECT_EQ(MakeLogId(0, "log.leq"), "0-141a09d3");
    EXPECT_NE(MakeLogId(1797703380, "log 2.leq"), MakeLogId(1797703380, "log.leq"));

    for (const char* id : {"1797703380-a3e7335e", "0-141a09d3", "4294967295-00000000"}) {
        std::string why;
        EXPECT_TRUE(IsValidLogId(id, &why)) << id << ": " << why;
    }
    for (const char* id : {"", "-a3e7335e", "1797703380", "1797703380-A3E7335E",
                           "1797703380-a3e7335", "1797703380-a3e7335e0", "4294967296-00000000",
                           "01-00000000", "+1-00000000", "../x-00000000", "1-0000000g"}) {
        std::string why;
        EXPECT_FALSE(IsValidLogId(id, &why)) << id;
        EXPECT_FALSE(why.empty()) << id;
    }
}

TEST(MqttNamesTest, TopicsSplitIntoStationAndLeafUnderTheirPrefixOnly)
{
    const std::string prefix(kDefaultMqttPrefix);
    EXPECT_EQ(Topic(prefix, "Scen Å", "record"), "quorvant/v1/Scen Å/record");

    std::string station;
    std::string leaf;
    ASSERT_TRUE(SplitTopic(prefix, "quorvant/v1/Scen Å/log/1-00000000", &station, &leaf));
    EXPECT_EQ(station, "Scen Å");
    EXPECT_EQ(leaf, "log/1-00000000");

    for (const char* topic :
         {"quorvant/v1/record", "quorvant/v1//record", "quorvant/v1/a/", "quorvant/v10/a/record",
          "other/v1/a/record", "quorvant/v1/../record", "quorvant/v1"}) {
        EXPECT_FALSE(SplitTopic(prefix, topic, &station, &leaf)) << topic;
    }

    for (const char* good : {"quorvant/v1", "site", "Fest/Scen Å"}) {
        std::string why;
        EXPECT_TRUE(IsValidMqttPrefix(good, &why)) << good << ": " << why;
    }
    for (const char* bad : {"", "/quorvant", "quorvant/", "a//b", "a/+/b", "a/#"}) {
        std::string why;
        EXPECT_FALSE(IsValidMqttPrefix(bad, &why)) << bad;
    }
}

}  // namespace
}  // namespace quorvant
