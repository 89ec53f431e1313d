/*
 * Takes the MQTT options one at a time and then checks them as a whole. ApplyMqttValue validates
 * and stores single values; CompleteMqttOptions runs after the last of them, checks the
 * combination, and has CompleteMqttLogin settle TLS and the password before it names the state
 * file. MqttConnectionOf copies the result for the client, so it belongs after completion, when
 * the password is filled in. Throughout, an empty string means that an option was not given.
 */
#include "cli/MqttOptions.h"

#include <cstdlib>
#include <filesystem>

#include "core/RegularFile.h"
#include "mqtt/MqttNames.h"
#include "mqtt/MqttUrl.h"

namespace quorvant {

namespace {

constexpr std::size_t kLongestPasswordFile = 4096;

// True does not mean that publishing is on: with no broker and no extras it is true as well, which
// is why CompleteMqttOptions asks Wanted() again. Prefix and discovery are not among the extras
// because they have defaults, so their values do not show whether they were given.
bool Requires(const MqttOptions& options, std::string& error)
{
    const bool extras = !options.station.empty() || !options.user.empty() ||
                        !options.passwordFile.empty() || !options.caFile.empty() ||
                        !options.certFile.empty() || !options.keyFile.empty();
    if (!options.Wanted()) {
        if (extras) {
            error = "--station and the --mqtt-... options need --mqtt";
        }
        return !extras;
    }
    if (options.station.empty()) {
        error = "--mqtt needs --station NAME";
        return false;
    }
    return true;
}

// Without a user there is no password to take. A password file goes before the environment
// variable, and a fault in the file is an error, not a reason to try the variable.
bool TakePassword(MqttOptions& options, std::string& error)
{
    if (options.user.empty()) {
        return true;
    }
    if (!options.passwordFile.empty()) {
        if (!ReadPrivateLine(options.passwordFile, kLongestPasswordFile, options.password, error)) {
            error = "--mqtt-password-file " + options.passwordFile + ": " + error;
            return false;
        }
        if (options.password.empty()) {
            error = "--mqtt-password-file " + options.passwordFile +
                    ": the password on its first line is empty";
            return false;
        }
        return true;
    }
    const char* password = std::getenv(kMqttPasswordVariable);
    // A variable that is set but empty counts as missing, like an empty first line in the file.
    if (password == nullptr || password[0] == '\0') {
        error = std::string("--mqtt-user needs the password in ") + kMqttPasswordVariable +
                " or --mqtt-password-file";
        return false;
    }
    options.password = password;
    return true;
}

}  // namespace

// "--broker" and "--prefix" are left out although ApplyMqttValue takes them: they belong to
// another command and are not claimed for `monitor`.
bool IsMqttOption(const std::string& name)
{
    return name == "--mqtt" || name == "--station" || name == "--mqtt-user" ||
           name == "--mqtt-password-file" || name == "--mqtt-ca-file" || name == "--mqtt-cert" ||
           name == "--mqtt-key" || name == "--mqtt-prefix" || name == "--mqtt-discovery";
}

bool ApplyMqttValue(const std::string& name, const std::string& value, MqttOptions& options,
                    std::string& error)
{
    std::string why;
    if (name == "--mqtt" || name == "--broker") {
        // The parsed address serves only as a check here; the text is stored and parsed again in
        // CompleteMqttLogin.
        mqtt::MqttUrl url;
        if (!mqtt::ParseMqttUrl(value, &url, &why)) {
            error = name + ": " + why;
            return false;
        }
        options.url = value;
    } else if (name == "--station") {
        if (!IsValidStationName(value, &why)) {
            error = "--station: " + why;
            return false;
        }
        options.station = value;
    } else if (name == "--mqtt-prefix" || name == "--prefix") {
        if (!IsValidMqttPrefix(value, &why)) {
            error = name + ": " + why;
            return false;
        }
        options.prefix = value;
    } else if (name == "--mqtt-discovery") {
        if (value != "on" && value != "off") {
            error = "--mqtt-discovery needs on or off, not '" + value + "'";
            return false;
        }
        options.discovery = value == "on";
    } else {
        // The last arm takes any name not matched before as the key file, so callers must pass
        // only names of this group.
        std::string& target = name == "--mqtt-user"            ? options.user
                              : name == "--mqtt-password-file" ? options.passwordFile
                              : name == "--mqtt-ca-file"       ? options.caFile
                              : name == "--mqtt-cert"          ? options.certFile
                                                               : options.keyFile;
        if (value.empty()) {
            error = "invalid value '' for " + name;
            return false;
        }
        target = value;
    }
    return true;
}

bool CompleteMqttLogin(MqttOptions& options, std::string& error)
{
    // The two differ in emptiness exactly when one is given without the other.
    if (options.certFile.empty() != options.keyFile.empty()) {
        error = "--mqtt-cert and --mqtt-key go together";
        return false;
    }
    if (!options.passwordFile.empty() && options.user.empty()) {
        error = "--mqtt-password-file needs --mqtt-user";
        return false;
    }
    mqtt::MqttUrl url;
    std::string why;
    // The result is not looked at because the address already passed this parser in
    // ApplyMqttValue; a caller that fills `url` another way has to check it first.
    mqtt::ParseMqttUrl(options.url, &url, &why);
    if (!url.tls && (!options.caFile.empty() || !options.certFile.empty())) {
        error = "--mqtt-ca-file and --mqtt-cert need a mqtts:// broker";
        return false;
    }
    // This comes before TakePassword, so a login that is refused never has its password read.
    if (mqtt::SendsPasswordInClear(url, options.user)) {
        error = "--mqtt-user over mqtt:// would send the password in clear; use mqtts://";
        return false;
    }
    return TakePassword(options, error);
}

bool CompleteMqttOptions(MqttOptions& options, const std::string& logPath, std::string& error)
{
    if (!Requires(options, error)) {
        return false;
    }
    if (!options.Wanted()) {
        return true;
    }
    if (!CompleteMqttLogin(options, error)) {
        return false;
    }
    // A log at logs/run.leq and the station north give logs/quorvant-mqtt-north.state. For a bare
    // run.leq the parent path is empty and the state lands in the working directory. Runs with the
    // same folder and station share the file, whatever the log is called.
    const std::filesystem::path folder = std::filesystem::path(logPath).parent_path();
    options.stateFile = (folder / ("quorvant-mqtt-" + options.station + ".state")).string();
    return true;
}

// Station, prefix, discovery and state file are not part of the connection; the publisher gets
// them separately.
mqtt::MqttConnection MqttConnectionOf(const MqttOptions& options)
{
    mqtt::MqttConnection connection;
    connection.url = options.url;
    connection.user = options.user;
    connection.password = options.password;
    connection.caFile = options.caFile;
    connection.certFile = options.certFile;
    connection.keyFile = options.keyFile;
    return connection;
}

}  // namespace quorvant
