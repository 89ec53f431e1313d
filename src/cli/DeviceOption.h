#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

// "HOST[:PORT]" of a device option: an IPv4 address (most significant byte first, not one
// below 256, which means no device) and a port other than 0. The port stays as it is when the
// text names none.
bool ParseDeviceOption(const std::string& text, std::uint32_t& address, std::uint16_t& port);

}  // namespace quorvant
