#pragma once

#include <string>

namespace quorvant::mqtt {

// Where a broker listens, from `mqtt://HOST[:PORT]` (plain, port 1883 by default) or
// `mqtts://HOST[:PORT]` (TLS, port 8883 by default). HOST may be an IPv6 address in brackets.
struct MqttUrl {
    std::string host;
    int port = 0;
    bool tls = false;
};

// Reads a broker address. On failure `why` says what is wrong with it, for the user. A user name
// or password inside the address is refused: it would show in the process list and in logs.
bool ParseMqttUrl(const std::string& text, MqttUrl* url, std::string* why);

// The address ParseMqttUrl reads back: "mqtt://HOST:PORT", "mqtts://HOST:PORT", an IPv6 host in
// brackets.
std::string MqttUrlText(const std::string& host, int port, bool tls);

// A broker on this machine, so a password sent to it in clear never crosses a network.
bool IsLoopbackHost(const std::string& host);

// A login over plain MQTT to a broker elsewhere would put the password on the network in clear.
bool SendsPasswordInClear(const MqttUrl& url, const std::string& user);

}  // namespace quorvant::mqtt
