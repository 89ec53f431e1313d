#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

// How a client reaches the device. The community defaults to the device's factory write
// community; the port can be moved off 161 so a simulated device can listen on a high port.
struct DeviceLinkSettings {
    std::string community = "private";
    std::uint16_t port = 161;
};

// The longest community an SNMP agent stores; a longer one can never match, so the device would
// look dead instead of the setting wrong.
inline constexpr std::size_t kLongestCommunity = 255;

// The user's words for a community that cannot be used; empty when it can.
inline std::string CommunityProblem(const std::string& community)
{
    if (community.size() > kLongestCommunity) {
        return "The device community is longer than " + std::to_string(kLongestCommunity) +
               " characters (" + std::to_string(community.size()) + ").";
    }
    return {};
}

// The timeout and retry count every caller of `Open` uses.
inline constexpr int kDeviceTimeoutMs = 1000;
inline constexpr int kDeviceRetries = 3;

}  // namespace quorvant
