/*
 * Turns the simulator's command line into a KestrelSimOptions. Small parsers each check one kind
 * of value and report only success or failure; ParseKestrelSimOptions looks the option up, hands
 * its value to the matching parser and words the error. Results gather in a local copy that
 * replaces the caller's options only when the whole line is valid.
 */
#include "KestrelSimOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "device/OidText.h"

namespace quorvant {

namespace {

// Accepts the text only if all of it is one number that fits the type. "1161x" fails because
// parsing stops before the x, and empty text, a leading space or a leading plus sign fail as well.
// The type sets the range: 65536 does not fit a 16-bit port, and an unsigned type takes no minus
// sign.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value)
{
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseListen(const std::string& text, KestrelSimOptions& options)
{
    // The last colon separates the port, so a host may contain colons itself: "::1:1161" gives
    // host "::1" and port 1161. A colon in first place would mean an empty host and is refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::uint16_t port = 0;
    if (!ParseNumber(text.substr(colon + 1), port) || port == 0) {
        return false;
    }
    options.host = text.substr(0, colon);
    options.port = port;
    return true;
}

bool ParseScenario(const std::string& text, SimScenario& scenario)
{
    static const std::map<std::string, SimScenario> kNames = {{"quiet", SimScenario::Quiet},
                                                              {"street", SimScenario::Street},
                                                              {"concert", SimScenario::Concert},
                                                              {"steps", SimScenario::Steps}};
    const auto found = kNames.find(text);
    if (found == kNames.end()) {
        return false;
    }
    scenario = found->second;
    return true;
}

bool ParseCommunity(const std::string& text, std::string& community)
{
    if (text.empty() || text.size() > 64) {
        return false;
    }
    community = text;
    return true;
}

bool ParseObjectId(const std::string& text, std::string& objectId)
{
    OidComponents parsed;
    if (!ParseOidText(text, parsed)) {
        return false;
    }
    // Stores the identifier as written back from its parsed components, not as typed.
    objectId = FormatOidText(parsed, false);
    return true;
}

bool ParseFraction(const std::string& text, double& fraction)
{
    // NaN parses as a number but fails both comparisons, so it is refused here.
    return ParseNumber(text, fraction) && fraction >= 0.0 && fraction <= 1.0;
}

// Negative input is refused, so the -1 defaults of the mute options, meaning never and for ever,
// are reached only by leaving the option out. Zero is a valid time.
bool ParseSeconds(const std::string& text, double& seconds)
{
    return ParseNumber(text, seconds) && seconds >= 0.0;
}

// "LEVEL" or "LEVEL@HZ"; a calibrator's tone lies within the audio band.
bool ParseCalibrator(const std::string& text, KestrelSimOptions& options)
{
    const std::size_t at = text.find('@');
    double level = 0.0;
    double hz = 1000.0;
    // Without an '@' the position is npos and substr takes the whole text, so "94" gives 94 dB at
    // the default 1000 Hz, while "94@250" gives 94 dB at 250 Hz. "94@" fails on its empty
    // frequency.
    if (!ParseNumber(text.substr(0, at), level) || level < 0.0 || level > 182.0) {
        return false;
    }
    if (at != std::string::npos &&
        (!ParseNumber(text.substr(at + 1), hz) || hz < 20.0 || hz > 20000.0)) {
        return false;
    }
    options.calibratorLevel = level;
    options.calibratorHz = hz;
    return true;
}

// The limit applies to both signs and is itself allowed: with 12.5, both -12.5 and 12.5 pass.
bool ParseDecibels(const std::string& text, double& value, double limit)
{
    return ParseNumber(text, value) && std::abs(value) <= limit;
}

}  // namespace

bool ParseKestrelSimOptions(const std::vector<std::string>& args, KestrelSimOptions& options,
                            std::string& error)
{
    using Parser = std::function<bool(const std::string&)>;
    KestrelSimOptions parsed;
    // The parsers write straight into `parsed`, some of them even when they then refuse the value.
    // That does no harm, because a refusal ends the parse and `parsed` is dropped.
    const std::map<std::string, Parser> withValue = {
        {"--listen", [&](const std::string& v) { return ParseListen(v, parsed); }},
        {"--community", [&](const std::string& v) { return ParseCommunity(v, parsed.community); }},
        {"--scenario", [&](const std::string& v) { return ParseScenario(v, parsed.scenario); }},
        {"--seed", [&](const std::string& v) { return ParseNumber(v, parsed.seed); }},
        {"--firmware",
         [&](const std::string& v) {
             parsed.firmware = v;
             return !v.empty() && v.size() < 64;
         }},
        {"--serial", [&](const std::string& v) { return ParseNumber(v, parsed.serial); }},
        {"--object-id", [&](const std::string& v) { return ParseObjectId(v, parsed.objectId); }},
        {"--overload-every",
         [&](const std::string& v) { return ParseSeconds(v, parsed.overloadEverySeconds); }},
        {"--drop", [&](const std::string& v) { return ParseFraction(v, parsed.dropFraction); }},
        {"--delay",
         [&](const std::string& v) {
             return ParseNumber(v, parsed.delayMs) && parsed.delayMs >= 0;
         }},
        {"--mute-after",
         [&](const std::string& v) { return ParseSeconds(v, parsed.muteAfterSeconds); }},
        {"--mute-for",
         [&](const std::string& v) { return ParseSeconds(v, parsed.muteForSeconds); }},
        {"--calibrator", [&](const std::string& v) { return ParseCalibrator(v, parsed); }},
        {"--mic-error",
         [&](const std::string& v) { return ParseDecibels(v, parsed.micErrorDb, 40.0); }},
        {"--field-offset",
         [&](const std::string& v) { return ParseDecibels(v, parsed.fieldOffsetDb, 12.5); }},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::map<std::string, bool*> flags = {{"--octave", &parsed.octave},
                                                    {"--weather", &parsed.weather},
                                                    {"--malformed", &parsed.malformed},
                                                    {"--refuse-sets", &parsed.refuseSets},
                                                    {"--single-binding", &parsed.singleBinding},
                                                    {"--lose-set-answers", &parsed.loseSetAnswers}};
        // Flags are looked up first because they take no value; an argument found here must not
        // consume the one after it.
        if (const auto flag = flags.find(arg); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        const auto option = withValue.find(arg);
        if (option == withValue.end()) {
            error = "unknown option " + arg;
            return false;
        }
        if (i + 1 == args.size()) {
            error = arg + " needs a value";
            return false;
        }
        // The increment consumes the value, whatever it looks like: in "--community --octave" the
        // second word becomes the community, not a flag. It also makes args[i] in the message
        // below the value, while `arg` still refers to the option. A repeated option overwrites
        // the earlier value.
        if (!option->second(args[++i])) {
            error = "invalid value for " + arg + ": " + args[i];
            return false;
        }
    }
    options = parsed;
    return true;
}

const char* KestrelSimUsage()
{
    // Ends with a line break because main prints its hint directly after it. A new option has to
    // be added here as well as to the parser and the help table.
    return "usage: kestrel-sim [--listen HOST:PORT] [--community WORD]\n"
           "                   [--scenario quiet|street|concert|steps] [--seed N] [--octave]\n"
           "                   [--weather] [--firmware X.YY.Z] [--serial N] [--object-id OID]\n"
           "                   [--overload-every S] [--drop FRACTION] [--delay MS]\n"
           "                   [--mute-after S [--mute-for S]] [--malformed] [--refuse-sets]\n"
           "                   [--single-binding] [--lose-set-answers]\n"
           "                   [--calibrator LEVEL[@HZ] [--mic-error DB]] [--field-offset DB]\n";
}

}  // namespace quorvant
