#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

// Where a command's web server listens and on which terms:
//   --serve ADDR:PORT ([ADDR]:PORT for IPv6) [--serve-token-file PATH]
//   [--serve-cert PATH --serve-key PATH]
struct ServeOptions {
    std::string address;  // IPv4 dotted or IPv6 text; empty: no server
    std::uint16_t port = 0;
    std::string tokenFile;
    std::string certificate;
    std::string key;

    bool Wanted() const { return !address.empty(); }
};

bool IsServeOption(const std::string& name);
// False for a value the option cannot take.
bool ApplyServeValue(const std::string& name, const std::string& value, ServeOptions& options);
// The options that need --serve, and the certificate with its key.
bool CheckServeOptions(const ServeOptions& options, std::string& error);

}  // namespace quorvant
