/*
 * Builds the MonitorOptions of a run from its arguments in two stages. First the options of a
 * --config file are merged in and each one is applied on its own, through ApplyMonitorFlag or
 * ApplyMonitorValue, which look in the table of ValueOptions or pass the option to the serve,
 * alarm, MQTT or mail group. Then ParseMonitorOptions runs the checks that need several options at
 * once, such as rate against interval. The configuration reader uses the same apply functions, so
 * a file and a command line accept the same values. After a false result the options may be half
 * filled.
 */
#include "cli/MonitorOptions.h"

#include <charconv>
#include <functional>
#include <map>

#include "cli/ArgumentParsing.h"
#include "cli/DeviceOption.h"
#include "cli/MonitorConfig.h"
#include "core/TextCodec.h"
#include "device/DeviceLinkSettings.h"
#include "settings/SettingsRecord.h"

namespace quorvant {

namespace {

// The whole text has to be the number: "250ms" fails because from_chars stops at the "m", and a
// leading blank or plus sign fails too. Out of range values are refused through result.ec. With
// trailing text, `value` has already been written when this returns false.
template <class Number>
bool ParseNumber(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool ParseDevice(const std::string& text, MonitorOptions& options)
{
    return ParseDeviceOption(text, options.address, options.port);
}

// Only the listed rates pass: "300" is a valid number but is refused, and `rate` then already
// holds 300.
bool ParseRate(const std::string& text, std::uint32_t& rate)
{
    if (!ParseNumber(text, rate)) {
        return false;
    }
    for (const std::uint32_t allowed : {125u, 250u, 500u, 1000u, 2000u, 5000u}) {
        if (rate == allowed) {
            return true;
        }
    }
    return false;
}

// Names are matched exactly, including case; an unknown one leaves `guideline` as it was.
bool ParseGuideline(const std::string& text, std::int32_t& guideline)
{
    static const std::map<std::string, std::int32_t> kNames = {
        {"generic", 0}, {"british", 2}, {"sp-info", 3}, {"british-industrial", 5}};
    const auto found = kNames.find(text);
    if (found == kNames.end()) {
        return false;
    }
    guideline = found->second;
    return true;
}

using ValueParser = std::function<bool(const std::string&, MonitorOptions&)>;

// Each entry stores the value and returns whether it is acceptable, so a refused one may already
// have been written. An entry added here is known at once to the command line and to the
// configuration file, because IsMonitorValueOption and ApplyMonitorValue both look in this table.
// The map is built on the first call and shared after that.
const std::map<std::string, ValueParser>& ValueOptions()
{
    static const std::map<std::string, ValueParser> kOptions = {
        {"--device", ParseDevice},
        {"--community",
         [](const std::string& v, MonitorOptions& o) { return !(o.community = v).empty(); }},
        {"--out", [](const std::string& v, MonitorOptions& o) { return !(o.output = v).empty(); }},
        {"--rate", [](const std::string& v, MonitorOptions& o) { return ParseRate(v, o.rateMs); }},
        {"--interval",
         [](const std::string& v, MonitorOptions& o) {
             // The text itself is compared, so "10.0" or "01" is refused although the number would
             // fit.
             o.interval = v == "1" ? 1.0 : 10.0;
             return v == "1" || v == "10";
         }},
        {"--duration",
         [](const std::string& v, MonitorOptions& o) {
             // A given zero is refused, so the 0 that means "until a signal" comes only from
             // leaving the option out.
             return ParseNumber(v, o.durationSeconds) && o.durationSeconds > 0;
         }},
        {"--event", [](const std::string& v, MonitorOptions& o) { return (o.event = v), true; }},
        {"--place", [](const std::string& v, MonitorOptions& o) { return (o.place = v), true; }},
        {"--guideline",
         [](const std::string& v, MonitorOptions& o) { return ParseGuideline(v, o.guideline); }},
        {"--period",
         [](const std::string& v, MonitorOptions& o) {
             return ParseNumber(v, o.periodSeconds) && o.periodSeconds > 0;
         }},
        {"--seal-key",
         [](const std::string& v, MonitorOptions& o) { return !(o.sealKey = v).empty(); }},
        {"--restart-hours",
         [](const std::string& v, MonitorOptions& o) {
             // Zero is outside the range for the same reason: it stands for the default interval
             // and is had by not giving the option.
             return ParseNumber(v, o.restartHours) && o.restartHours >= 1 && o.restartHours <= 48;
         }},
    };
    return kOptions;
}

// The command line with the options of a --config file put first, so that the ones given on
// the command line win.
bool WithConfigFile(const std::vector<std::string>& arguments, std::vector<std::string>& merged,
                    std::string& error)
{
    merged.clear();
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--config") {
            rest.push_back(arguments[i]);
            continue;
        }
        if (i + 1 == arguments.size() || !merged.empty()) {
            error =
                i + 1 == arguments.size() ? "--config needs a value" : "--config may be given once";
            return false;
        }
        // ++i also steps over the file name, so that it does not land in `rest` as an argument of
        // its own.
        if (!ReadMonitorConfig(arguments[++i], merged, error)) {
            return false;
        }
    }
    // With rate = 500 in the file and --rate 250 on the command line, the list holds 500 first and
    // 250 after it, and the later value overwrites the earlier.
    merged.insert(merged.end(), rest.begin(), rest.end());
    return true;
}

}  // namespace

// False means only that the name is no flag; nothing has been changed then. The configuration
// reader relies on this to tell flags from options with a value.
bool ApplyMonitorFlag(const std::string& name, MonitorOptions& options)
{
    if (IsMailFlag(name)) {
        ApplyMailFlag(name, options.mail);
        return true;
    }
    if (name != "--weather" && name != "--quiet") {
        return false;
    }
    (name == "--weather" ? options.weather : options.quiet) = true;
    return true;
}

// This list has to match the branches of ApplyMonitorValue. A group added to one and not the other
// would be either unknown or handed to the mail options.
bool IsMonitorValueOption(const std::string& name)
{
    return ValueOptions().count(name) != 0 || IsMailOption(name) || IsAlarmOption(name) ||
           IsMqttOption(name) || IsServeOption(name);
}

// The log's event and place are Windows-1252 text: what it cannot hold would be stored as
// question marks.
bool FitsLogText(const std::string& name, const std::string& text, std::string& error)
{
    if ((name == "--event" || name == "--place") && !FitsCp1252(text)) {
        error = name +
                ": the log keeps its texts in Windows-1252, which has no form for some "
                "characters of '" +
                text + "'";
        return false;
    }
    return true;
}

// Call it only for names that IsMonitorValueOption accepts, since whatever no other group claims
// goes to the mail options. `error` should be empty on entry: the mail branch fills in a general
// message only when it finds no reason there.
bool ApplyMonitorValue(const std::string& name, const std::string& text, MonitorOptions& options,
                       std::string& error)
{
    if (!FitsLogText(name, text, error)) {
        return false;
    }
    if (ValueOptions().count(name) != 0) {
        if (!ValueOptions().at(name)(text, options)) {
            error = "invalid value '" + text + "' for " + name;
            return false;
        }
        return true;
    }
    if (IsServeOption(name)) {
        if (!ApplyServeValue(name, text, options.serve)) {
            error = "invalid value '" + text + "' for " + name;
            return false;
        }
        return true;
    }
    if (IsAlarmOption(name)) {
        return ApplyAlarmValue(name, text, options.alarms, error);
    }
    if (IsMqttOption(name)) {
        return ApplyMqttValue(name, text, options.mqtt, error);
    }
    if (!ApplyMailValue(name, text, options.mail, error)) {
        if (error.empty()) {
            error = "invalid value '" + text + "' for " + name;
        }
        return false;
    }
    return true;
}

bool ParseMonitorOptions(const std::vector<std::string>& givenArguments, MonitorOptions& options,
                         std::string& error)
{
    std::vector<std::string> arguments;
    if (!WithConfigFile(givenArguments, arguments, error)) {
        return false;
    }
    const auto flag = [&options](const std::string& name) {
        return ApplyMonitorFlag(name, options);
    };
    // An option explains its own refusal; the grammar's reason is only for the unknown ones.
    std::string valueError;
    const auto value = [&options, &valueError](const std::string& name, const std::string& text) {
        return ApplyMonitorValue(name, text, options, valueError);
    };
    const cli::NamedOptionGrammar grammar{flag, IsMonitorValueOption, value};
    std::vector<std::string> given;
    if (!cli::ParseNamedOptions(arguments, grammar, given, error)) {
        if (!valueError.empty()) {
            error = valueError;
        }
        return false;
    }
    // The device is looked up among the given names, as address 0 is merely the default; an empty
    // path needs no such lookup, because --out refuses an empty value.
    if (!cli::WasGiven(given, "--device") || options.output.empty()) {
        error = "--device and --out are required";
        return false;
    }
    // The path is kept in a field of the settings; one cut to fit would be another file.
    if (options.output.size() >= kLogPathSize) {
        error = "--out: the path is longer than " + std::to_string(kLogPathSize - 1) + " bytes";
        return false;
    }
    // An empty answer means the community is acceptable, and the assignment leaves `error` empty
    // in that case.
    if (!(error = CommunityProblem(options.community)).empty()) {
        return false;
    }
    if (options.mail.given && !CompleteMailOptions(options.mail, true, error)) {
        return false;
    }
    // The quiet hours are checked against both the alarm and the mail options, so this comes after
    // both groups are complete.
    if (!CompleteAlarmOptions(options.alarms, options.output, error) ||
        !CheckQuietHours(options.alarms, options.mail, error)) {
        return false;
    }
    if (!CompleteMqttOptions(options.mqtt, options.output, error)) {
        return false;
    }
    // Each interval needs at least two readings.
    if (options.rateMs * 2 > options.interval * 1000.0) {
        // At an interval of 1 second a rate of 500 just passes (1000 against 1000) and 1000 is
        // refused (2000 against 1000). At 10 seconds even 5000 passes.
        error = "--rate must be at most half the log interval";
        return false;
    }
    return CheckServeOptions(options.serve, error);
}

}  // namespace quorvant
