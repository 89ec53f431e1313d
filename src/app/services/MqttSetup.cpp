/*
 * Checks the MQTT settings a user has entered and turns them into connection and publisher
 * options. CheckMqttSettings returns the first problem it meets, in the order port, host, station,
 * prefix, login. The conversion functions check nothing themselves, so they expect settings that
 * have passed it. The check and the connection both build the address with UrlOf, so the text
 * parsed in the check is the text the client receives.
 */
#include "app/services/MqttSetup.h"

#include <QDir>
#include <QStandardPaths>

#include "mqtt/MqttNames.h"
#include "mqtt/MqttUrl.h"

namespace quorvant {

namespace {

// A broker reconnects within this long after an outage.
constexpr int kReconnectMaxSeconds = 10;

std::string UrlOf(const MqttSettings& settings)
{
    return mqtt::MqttUrlText(settings.host.trimmed().toStdString(), settings.port, settings.tls);
}

using Field = MqttSettingsProblem::Field;

MqttSettingsProblem Problem(Field field, const QString& text)
{
    return {field, text};
}

// Adds the closing full stop itself, so `what` has to end in a space and `why` should come without
// a stop.
MqttSettingsProblem Said(Field field, const char* what, const std::string& why)
{
    return {field, QString::fromUtf8(what) + QString::fromStdString(why) + QLatin1Char('.')};
}

}  // namespace

MqttSettingsProblem CheckMqttSettings(const MqttSettings& settings)
{
    std::string why;
    // Checked even while publishing is off, and before the port goes into an address.
    if (settings.port < 1 || settings.port > 65535) {
        return Problem(Field::Port, QStringLiteral("The port must be a number from 1 to 65535."));
    }
    if (settings.enabled && settings.host.trimmed().isEmpty()) {
        return Problem(Field::Host, QStringLiteral("Give the broker's host name or address."));
    }
    // Anything else belongs in fields of its own, and the address reader would say so in the
    // command line's words.
    for (const QChar character : settings.host.trimmed()) {
        // A colon is let through because an IPv6 address contains them; the parser below judges
        // the rest.
        if (character.isSpace() || QStringLiteral("/@?#").contains(character)) {
            return Problem(Field::Host, QStringLiteral("The broker's host must be a host name or "
                                                       "an IP address only."));
        }
    }
    mqtt::MqttUrl url;
    // An empty host gets this far only with publishing turned off; it is not parsed, and `url`
    // keeps its default values for the login check below.
    if (!settings.host.trimmed().isEmpty() && !mqtt::ParseMqttUrl(UrlOf(settings), &url, &why)) {
        return Said(Field::Host, "The broker cannot be used: ", why);
    }
    if (settings.enabled && settings.station.isEmpty()) {
        return Problem(Field::Station,
                       QStringLiteral("Give the station's name: it names this station's topics."));
    }
    if (!settings.station.isEmpty() && !IsValidStationName(settings.station.toStdString(), &why)) {
        return Said(Field::Station, "The station name cannot be used: ", why);
    }
    // Unlike host and station, the prefix is checked even when it is empty or publishing is off.
    if (!IsValidMqttPrefix(settings.prefix.toStdString(), &why)) {
        return Said(Field::Prefix, "The topic prefix cannot be used: ", why);
    }
    // Comes last because it needs the parsed address to judge where the broker is.
    if (mqtt::SendsPasswordInClear(url, settings.user.toStdString())) {
        return Problem(Field::User, QStringLiteral("A login to a broker on another computer needs "
                                                   "TLS: without it the password would cross the "
                                                   "network in clear."));
    }
    return {};
}

mqtt::MqttConnection MqttConnectionOf(const MqttSettings& settings, const QString& password)
{
    mqtt::MqttConnection connection;
    connection.url = UrlOf(settings);
    connection.user = settings.user.toStdString();
    // Without a user name the password is dropped, so one left over from an earlier login is not
    // passed to the client.
    connection.password = settings.user.isEmpty() ? std::string() : password.toStdString();
    if (settings.tls) {
        connection.caFile = settings.caFile.toStdString();
    }
    connection.reconnectMaxSeconds = kReconnectMaxSeconds;
    return connection;
}

mqtt::StationPublisherOptions MqttPublisherOptionsOf(const MqttSettings& settings)
{
    mqtt::StationPublisherOptions options;
    options.prefix = settings.prefix.toStdString();
    options.station = settings.station.toStdString();
    options.discovery = settings.discovery;
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The station is part of the file name, so renaming it switches to another state file: station
    // "roof" uses quorvant-mqtt-roof.state.
    options.stateFile =
        data.filePath(QStringLiteral("quorvant-mqtt-%1.state").arg(settings.station)).toStdString();
    return options;
}

QString MqttBrokerName(const MqttSettings& settings)
{
    const QString host = settings.host.trimmed();
    // A colon in the host means an IPv6 address, which needs brackets to keep its last group apart
    // from the port: "::1" with port 1883 becomes "[::1]:1883".
    return (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) +
           QLatin1Char(':') + QString::number(settings.port);
}

}  // namespace quorvant
