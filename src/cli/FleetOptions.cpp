/*
 * Fills FleetOptions in two stages. The shared parser hands each value to ApplyFleetValue, which
 * routes it by name to the MQTT, serve or fleet fields; the checks that need the whole set follow.
 * The login is completed last, so a command line refused earlier never gets as far as the
 * password.
 */
#include "cli/FleetOptions.h"

#include "cli/ArgumentParsing.h"

namespace quorvant {

namespace {

// The options fleet shares with a station's --mqtt; the broker and the prefix have names of
// their own here, as they are what the command is about.
bool IsFleetMqttOption(const std::string& name)
{
    return name == "--broker" || name == "--prefix" || name == "--mqtt-user" ||
           name == "--mqtt-password-file" || name == "--mqtt-ca-file" || name == "--mqtt-cert" ||
           name == "--mqtt-key";
}

bool IsFleetValueOption(const std::string& name)
{
    return name == "--archive" || name == "--stale-after" || IsFleetMqttOption(name) ||
           IsServeOption(name);
}

bool ApplyFleetValue(const std::string& name, const std::string& value, FleetOptions& options,
                     std::string& error)
{
    if (IsFleetMqttOption(name)) {
        return ApplyMqttValue(name, value, options.mqtt, error);
    }
    if (IsServeOption(name)) {
        return ApplyServeValue(name, value, options.serve);
    }
    // Zero parses as a number but is refused. No reason is set here, so the parser's own message
    // stands.
    if (name == "--stale-after") {
        return cli::ParseNumber(value, options.staleAfterSeconds) && options.staleAfterSeconds > 0;
    }
    // The tests above have taken the other accepted names, which leaves --archive.
    if (value.empty()) {
        error = "invalid value '' for " + name;
        return false;
    }
    options.archive = value;
    return true;
}

}  // namespace

bool ParseFleetOptions(const std::vector<std::string>& arguments, FleetOptions& options,
                       std::string& error)
{
    // Kept apart from `error` so that a precise reason from a value can replace the parser's
    // general one.
    std::string valueError;
    // The first test accepts nothing, as every fleet option takes a value.
    const cli::NamedOptionGrammar grammar{
        [](const std::string&) { return false; }, IsFleetValueOption,
        [&](const std::string& name, const std::string& value) {
            return ApplyFleetValue(name, value, options, valueError);
        }};
    std::vector<std::string> given;
    if (!cli::ParseNamedOptions(arguments, grammar, given, error)) {
        if (!valueError.empty()) {
            error = valueError;
        }
        return false;
    }
    if (!options.mqtt.Wanted() || options.archive.empty()) {
        error = "--broker and --archive are required";
        return false;
    }
    if (!CheckServeOptions(options.serve, error)) {
        return false;
    }
    if (options.serve.Wanted() && options.serve.tokenFile.empty()) {
        error = "--serve needs --serve-token-file";
        return false;
    }
    return CompleteMqttLogin(options.mqtt, error);
}

}  // namespace quorvant
