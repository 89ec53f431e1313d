#include "cli/MonitorOptions.h"

#include <arpa/inet.h>

#include <charconv>
#include <functional>
#include <map>

#include "device/DeviceLinkSettings.h"

namespace quorvant {

namespace {

template <class Number>
bool ParseNumber(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool ParseDevice(const std::string& text, MonitorOptions& options)
{
    const std::size_t colon = text.find(':');
    const std::string host = text.substr(0, colon);
    if (colon != std::string::npos &&
        (!ParseNumber(text.substr(colon + 1), options.port) || options.port == 0)) {
        return false;
    }
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) != 1) {
        return false;
    }
    options.address = ntohl(parsed.s_addr);
    return options.address >= 256;
}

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
             o.interval = v == "1" ? 1.0 : 10.0;
             return v == "1" || v == "10";
         }},
        {"--duration",
         [](const std::string& v, MonitorOptions& o) {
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
        {"--restart-hours",
         [](const std::string& v, MonitorOptions& o) {
             return ParseNumber(v, o.restartHours) && o.restartHours >= 1 && o.restartHours <= 48;
         }},
    };
    return kOptions;
}

}  // namespace

bool ParseMonitorOptions(const std::vector<std::string>& arguments, MonitorOptions& options,
                         std::string& error)
{
    bool haveDevice = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--weather" || name == "--quiet") {
            (name == "--weather" ? options.weather : options.quiet) = true;
            continue;
        }
        const auto parser = ValueOptions().find(name);
        if (parser == ValueOptions().end()) {
            error = "unknown option '" + name + "'";
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = name + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        if (!parser->second(value, options)) {
            error = "invalid value '" + value + "' for " + name;
            return false;
        }
        haveDevice = haveDevice || name == "--device";
    }
    if (!haveDevice || options.output.empty()) {
        error = "--device and --out are required";
        return false;
    }
    if (!(error = CommunityProblem(options.community)).empty()) {
        return false;
    }
    // Each interval needs at least two readings.
    if (options.rateMs * 2 > options.interval * 1000.0) {
        error = "--rate must be at most half the log interval";
        return false;
    }
    return true;
}

}  // namespace quorvant
