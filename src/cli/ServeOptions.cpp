/*
 * Parses and checks the options that describe a web server's listening address, token file and
 * certificate. A caller asks IsServeOption about a name, passes its value to ApplyServeValue, and
 * runs CheckServeOptions after the last option, because the rules between options can only be
 * judged once all are known.
 */
#include "cli/ServeOptions.h"

#include <arpa/inet.h>

#include "cli/ArgumentParsing.h"

namespace quorvant {

namespace {

// ADDR:PORT with an IPv4 address, or [ADDR]:PORT with an IPv6 one.
bool ParseServe(const std::string& text, ServeOptions& options)
{
    // The last colon splits off the port, since IPv6 text has colons of its own: "[::1]:8080"
    // gives port 8080 and host "[::1]", stored as "::1". Without brackets the host is tried as
    // IPv4 only, so "::1:8080" fails.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() ||
        !cli::ParseNumber(text.substr(colon + 1), options.port)) {
        return false;
    }
    std::string host = text.substr(0, colon);
    // Sized for the larger IPv6 form; inet_pton serves as a syntax check and the bytes are
    // dropped.
    unsigned char parsed[sizeof(in6_addr)];
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        if (inet_pton(AF_INET6, host.c_str(), parsed) != 1) {
            return false;
        }
    } else if (inet_pton(AF_INET, host.c_str(), parsed) != 1) {
        return false;
    }
    // Set last, so a rejected value does not make Wanted() true.
    options.address = host;
    return true;
}

}  // namespace

bool IsServeOption(const std::string& name)
{
    return name == "--serve" || name == "--serve-token-file" || name == "--serve-cert" ||
           name == "--serve-key";
}

bool ApplyServeValue(const std::string& name, const std::string& value, ServeOptions& options)
{
    if (name == "--serve") {
        return ParseServe(value, options);
    }
    // Any other name lands in the key, so callers must ask IsServeOption first.
    std::string& target = name == "--serve-token-file" ? options.tokenFile
                          : name == "--serve-cert"     ? options.certificate
                                                       : options.key;
    target = value;
    return !value.empty();
}

bool CheckServeOptions(const ServeOptions& options, std::string& error)
{
    const bool extras =
        !options.tokenFile.empty() || !options.certificate.empty() || !options.key.empty();
    if (!options.Wanted() && extras) {
        error = "--serve-token-file, --serve-cert and --serve-key need --serve";
        return false;
    }
    // True when exactly one of the two is given.
    if (options.certificate.empty() != options.key.empty()) {
        error = "--serve-cert and --serve-key go together";
        return false;
    }
    return true;
}

}  // namespace quorvant
