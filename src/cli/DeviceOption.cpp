/*
 * Splits the text at the first colon and checks the port before the host, so port may already hold
 * the new value when the host is refused.
 */
#include "cli/DeviceOption.h"

#include <arpa/inet.h>

#include "cli/ArgumentParsing.h"

namespace quorvant {

bool ParseDeviceOption(const std::string& text, std::uint32_t& address, std::uint16_t& port)
{
    const std::size_t colon = text.find(':');
    const std::string host = text.substr(0, colon);
    if (colon != std::string::npos &&
        (!cli::ParseNumber(text.substr(colon + 1), port) || port == 0)) {
        return false;
    }
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) != 1) {
        return false;
    }
    address = ntohl(parsed.s_addr);
    return address >= 256;
}

}  // namespace quorvant
