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

// The timeout and retry count every caller of `Open` uses.
inline constexpr int kDeviceTimeoutMs = 1000;
inline constexpr int kDeviceRetries = 3;

}  // namespace quorvant
