/*
 * Splits a broker address into host, port and TLS flag, writes such an address back as text, and
 * tells when a login would cross the network unencrypted. ParseMqttUrl strips the text step by
 * step, scheme first and port last, and fills a local result. That is copied out only after the
 * last check, so a failed parse leaves the caller's MqttUrl as it was.
 */
#include "mqtt/MqttUrl.h"

#include <charconv>

namespace quorvant::mqtt {

namespace {

bool Fail(std::string* why, const std::string& text)
{
    if (why != nullptr) {
        *why = text;
    }
    return false;
}

bool ReadPort(const std::string& text, int* port)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    // The last == end test refuses trailing text such as "1883x". On failure the port keeps its
    // value.
    if (text.empty() || error != std::errc() || last != end || value < 1 || value > 65535) {
        return false;
    }
    *port = value;
    return true;
}

}  // namespace

bool ParseMqttUrl(const std::string& text, MqttUrl* url, std::string* why)
{
    const std::string plain = "mqtt://";
    const std::string secure = "mqtts://";
    MqttUrl parsed;
    std::string rest;
    if (text.rfind(plain, 0) == 0) {
        rest = text.substr(plain.size());
        parsed.port = 1883;
    } else if (text.rfind(secure, 0) == 0) {
        rest = text.substr(secure.size());
        parsed.port = 8883;
        parsed.tls = true;
    } else {
        return Fail(why, "the broker address \"" + text + "\" must start with mqtt:// or mqtts://");
    }
    if (!rest.empty() && rest.back() == '/') {
        rest.pop_back();
    }
    // Tested before the path, because that message quotes the address and this one leaves it out:
    // the part before '@' may hold a password.
    if (rest.find('@') != std::string::npos) {
        return Fail(why,
                    "the broker address must not hold a user or password; give the user "
                    "with --mqtt-user and the password in a file or the environment");
    }
    if (rest.find('/') != std::string::npos || rest.find('?') != std::string::npos) {
        return Fail(why, "the broker address \"" + text + "\" has a path; give only HOST:PORT");
    }
    std::string portText;
    // Brackets keep the colons of an IPv6 address apart from the port: "[::1]:1884" gives the host
    // "::1" and the port text "1884".
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) {
            return Fail(why, "the broker address \"" + text + "\" has an unclosed [");
        }
        parsed.host = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return Fail(why, "the broker address \"" + text + "\" is not HOST:PORT");
            }
            portText = after.substr(1);
            if (portText.empty()) {
                return Fail(why, "the broker address \"" + text + "\" has an empty port");
            }
        }
    } else {
        // The last colon marks the port, so an IPv6 address has to come in brackets. Without a
        // colon, substr takes the whole text as the host.
        const std::size_t colon = rest.rfind(':');
        parsed.host = rest.substr(0, colon);
        if (colon != std::string::npos) {
            portText = rest.substr(colon + 1);
            if (portText.empty()) {
                return Fail(why, "the broker address \"" + text + "\" has an empty port");
            }
        }
    }
    if (parsed.host.empty()) {
        return Fail(why, "the broker address \"" + text + "\" names no host");
    }
    // An empty port text here means that none was given, as a bare ':' was refused above, and the
    // default of the scheme stands.
    if (!portText.empty() && !ReadPort(portText, &parsed.port)) {
        return Fail(why, "the broker port \"" + portText + "\" is not a number from 1 to 65535");
    }
    *url = parsed;
    return true;
}

std::string MqttUrlText(const std::string& host, int port, bool tls)
{
    const bool ipv6 = host.find(':') != std::string::npos;
    return std::string(tls ? "mqtts://" : "mqtt://") + (ipv6 ? "[" + host + "]" : host) + ":" +
           std::to_string(port);
}

bool IsLoopbackHost(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// An empty user counts as no login, so there is nothing to warn about.
bool SendsPasswordInClear(const MqttUrl& url, const std::string& user)
{
    return !url.tls && !user.empty() && !IsLoopbackHost(url.host);
}

}  // namespace quorvant::mqtt
