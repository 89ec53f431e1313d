#pragma once

#include <QString>

#include <string>

#include "mqtt/CStationPublisher.h"

namespace quorvant {

// The status bar's line for the publishing to `broker` ("HOST:PORT"): connected, still
// connecting, or why not, with the records waiting for the broker. `problem` is the last thing
// the client said of a failed connection ("" when none).
QString MqttStatusText(const QString& broker, const mqtt::CStationPublisher::Counters& counters,
                       const std::string& problem);

}  // namespace quorvant
