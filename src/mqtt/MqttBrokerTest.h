#pragma once

#include <chrono>
#include <string>

#include "mqtt/CMqttClient.h"

namespace quorvant::mqtt {

// Connects once to the broker of `connection` and disconnects again, publishing nothing. True
// when the broker took the connection (and the login); `outcome` then says so, and otherwise
// gives the reason in words: refused with the broker's answer (a wrong password among them), TLS
// verification failed, host not found or unreachable, or no answer within `timeout`. Blocks for
// up to `timeout`: callers on a user-interface thread run it on a worker.
bool TestMqttBroker(const MqttConnection& connection, std::chrono::milliseconds timeout,
                    std::string* outcome);

}  // namespace quorvant::mqtt
