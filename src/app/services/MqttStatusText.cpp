/*
 * Builds the status bar's MQTT line from the publisher's counters, trying three states in turn:
 * connected, not yet attempted, failed. The client's last problem text is consulted only for the
 * failed state, where it is reduced to a short reason.
 */
#include "app/services/MqttStatusText.h"

namespace quorvant {

namespace {

QString Records(std::uint64_t records)
{
    return records == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(records);
}

// What kept the connection from working, in a few words; the tooltip has the client's own.
QString Failure(const std::string& problem)
{
    // Searches for pieces of the client's wording, so rewording a message there changes the answer
    // here. The first match wins: a text with both "refused the connection" and "TLS" counts as a
    // refusal.
    if (problem.find("refused the connection") != std::string::npos) {
        return QStringLiteral("the broker refused the connection");
    }
    if (problem.find("TLS") != std::string::npos) {
        return QStringLiteral("TLS with the broker failed");
    }
    if (problem.find("lost the connection") != std::string::npos ||
        problem.find("disconnected") != std::string::npos) {
        return QStringLiteral("connection to the broker lost");
    }
    // Also the answer for an empty or unfamiliar problem text.
    return QStringLiteral("broker unreachable");
}

}  // namespace

QString MqttStatusText(const QString& broker, const mqtt::CStationPublisher::Counters& counters,
                       const std::string& problem)
{
    if (counters.connected) {
        const QString text = QStringLiteral("MQTT: connected to %1").arg(broker);
        return counters.recordsWaiting == 0
                   ? text
                   : text + QStringLiteral(", %1 to send").arg(Records(counters.recordsWaiting));
    }
    // No failure can be reported before the first attempt has been made.
    if (!counters.attempted) {
        return QStringLiteral("MQTT: connecting to %1…").arg(broker);
    }
    return QStringLiteral("MQTT: %1, %2 waiting")
        .arg(Failure(problem), Records(counters.recordsWaiting));
}

}  // namespace quorvant
