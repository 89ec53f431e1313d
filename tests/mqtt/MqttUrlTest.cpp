#include <gtest/gtest.h>

#include "mqtt/MqttUrl.h"

namespace quorvant::mqtt {
namespace {

TEST(MqttUrlTest, ReadsHostPortAndTransport)
{
    struct Case {
        const char* text;
        const char* host;
        int port;
        bool tls;
    };
    const Case cases[] = {
        {"mqtt://broker.example", "broker.example", 1883, false},
        {"mqtts://broker.example", "broker.example", 8883, true},
        {"mqtt://127.0.0.1:18830", "127.0.0.1", 18830, false},
        {"mqtts://localhost:8884/", "localhost", 8884, true},
        {"mqtt://[::1]:1884", "::1", 1884, false},
        {"mqtt://[fe80::1]", "fe80::1", 1883, false},
    };
    for (const Case& c : cases) {
        MqttUrl url;
        std::string why;
        ASSERT_TRUE(ParseMqttUrl(c.text, &url, &why)) << c.text << ": " << why;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.tls, c.tls) << c.text;
    }
}

TEST(MqttUrlTest, RefusesWhatCannotBeABrokerWithAReason)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"http://broker:1883", "must start with mqtt:// or mqtts://"},
        {"broker:1883", "must start with mqtt://"},
        {"mqtt://", "names no host"},
        {"mqtt://:1883", "names no host"},
        {"mqtt://broker:", "empty port"},
        {"mqtt://broker:0", "not a number from 1 to 65535"},
        {"mqtt://broker:65536", "not a number from 1 to 65535"},
        {"mqtt://broker:18x3", "not a number"},
        {"mqtt://broker:1883/topic", "has a path"},
        {"mqtt://user:secret@broker", "must not hold a user or password"},
        {"mqtt://[::1", "unclosed ["},
        {"mqtt://[::1]1883", "is not HOST:PORT"},
    };
    for (const Case& c : cases) {
        MqttUrl url;
        std::string why;
        EXPECT_FALSE(ParseMqttUrl(c.text, &url, &why)) << c.text;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << ": " << why;
        EXPECT_EQ(why.find("secret"), std::string::npos) << "the reason repeats the password";
    }
}

}  // namespace
}  // namespace quorvant::mqtt
