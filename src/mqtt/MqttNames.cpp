/*
 * Checks and builds the names that make up MQTT topics: station names, log ids and prefixes.
 * Station names and the levels of a prefix go through the same test, IsCleanLevel, which walks the
 * text one UTF-8 sequence at a time. SplitTopic reverses Topic and applies the station name check
 * to what it finds, so a received topic meets the same rules as a configured name. The checks
 * report through Refuse, which accepts a null why when the caller only needs the verdict.
 */
#include "mqtt/MqttNames.h"

#include <sodium.h>

#include <array>
#include <charconv>
#include <cstdio>

namespace quorvant {

namespace {

bool Refuse(std::string* why, const std::string& reason)
{
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

// Length of the UTF-8 sequence starting at text[i], 0 when it is not well formed (overlong
// forms, surrogates and code points above U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned codePoint = 0;
    // Leads 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which is
    // overlong. For "Å", bytes C3 85, the lead gives 3, and 3 << 6 | 5 is U+00C5.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to length bytes from i.
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    // Two-byte forms need no test, as their leads start at 0xC2. E0 9F BF decodes to 0x7FF, which
    // fits two bytes, and is refused here.
    const bool overlong =
        (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // A lead of 0xF4 can still go too high: F4 90 80 80 decodes to 0x110000.
    if (overlong || surrogate || codePoint > 0x10FFFF) {
        return 0;
    }
    // C1 control characters (U+0080..U+009F) are refused with the C0 ones.
    if (codePoint >= 0x80 && codePoint <= 0x9F) {
        return 0;
    }
    return length;
}

// Checks one topic level: UTF-8, no wildcard, no separator, no control character.
bool IsCleanLevel(std::string_view level, const char* what, std::string* why)
{
    // Advances by whole sequences, so the tests for single characters look at first bytes only.
    for (std::size_t i = 0; i < level.size();) {
        const unsigned char c = static_cast<unsigned char>(level[i]);
        if (c == '/' || c == '+' || c == '#') {
            return Refuse(why, std::string(what) + " must not contain '" +
                                   std::string(1, static_cast<char>(c)) + "'");
        }
        if (c < 0x20 || c == 0x7F) {
            return Refuse(why, std::string(what) + " must not contain control characters");
        }
        const std::size_t length = Utf8SequenceLength(level, i);
        if (length == 0) {
            return Refuse(
                why, std::string(what) + " is not valid UTF-8 or contains a control character");
        }
        i += length;
    }
    return true;
}

bool IsLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

bool IsValidStationName(const std::string& name, std::string* why)
{
    if (name.empty()) {
        return Refuse(why, "the station name is empty");
    }
    // Counts bytes, not characters: "舞台" takes 6 of the 64.
    if (name.size() > kMaxStationNameBytes) {
        return Refuse(why, "the station name is longer than 64 bytes");
    }
    if (name == "." || name == "..") {
        return Refuse(why, "the station name must not be \".\" or \"..\"");
    }
    return IsCleanLevel(name, "the station name", why);
}

bool IsValidLogId(const std::string& logId, std::string* why)
{
    const std::size_t dash = logId.find('-');
    // The first dash splits the id, as in "1700000000-0a1b2c3d". A second dash lands in the last 8
    // characters and fails the hex test.
    if (dash == std::string::npos || dash == 0 || logId.size() - dash - 1 != 8) {
        return Refuse(why, "the log id \"" + logId + "\" is not <start time>-<8 hex digits>");
    }
    std::uint32_t startTime = 0;
    const char* begin = logId.data();
    const auto [end, error] = std::from_chars(begin, begin + dash, startTime);
    // The number must fill everything before the dash and fit 32 bits. Leading zeros are refused
    // so that a start time has one spelling, while a lone "0" passes because dash is then 1.
    if (error != std::errc() || end != begin + dash || (dash > 1 && logId[0] == '0')) {
        return Refuse(why, "the log id \"" + logId + "\" does not start with a start time");
    }
    for (std::size_t i = dash + 1; i < logId.size(); ++i) {
        if (!IsLowerHex(logId[i])) {
            return Refuse(why,
                          "the log id \"" + logId + "\" does not end in 8 lowercase hex digits");
        }
    }
    return true;
}

bool IsValidMqttPrefix(const std::string& prefix, std::string* why)
{
    if (prefix.empty()) {
        return Refuse(why, "the topic prefix is empty");
    }
    std::size_t start = 0;
    while (true) {
        // For "quorvant/v1" the first pass finds the slash at 8 and checks "quorvant"; the second
        // starts at 9, finds none and checks "v1". After a trailing '/', start equals the size,
        // and the empty level is refused.
        const std::size_t slash = prefix.find('/', start);
        const std::string_view level = std::string_view(prefix).substr(
            start, slash == std::string::npos ? slash : slash - start);
        if (level.empty()) {
            return Refuse(why, "the topic prefix \"" + prefix +
                                   "\" has an empty level (a leading, trailing or double '/')");
        }
        if (!IsCleanLevel(level, "the topic prefix", why)) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
        start = slash + 1;
    }
}

// Joins without checking, so the parts must have passed their checks before.
std::string Topic(const std::string& prefix, const std::string& station, const std::string& leaf)
{
    return prefix + "/" + station + "/" + leaf;
}

bool SplitTopic(const std::string& prefix, const std::string& topic, std::string* station,
                std::string* leaf)
{
    // The length test comes first so that the index after it stays in range. The '/' test keeps
    // the prefix "a/b" from matching "a/bc/x/live".
    if (topic.size() <= prefix.size() + 1 || topic.compare(0, prefix.size(), prefix) != 0 ||
        topic[prefix.size()] != '/') {
        return false;
    }
    const std::size_t stationStart = prefix.size() + 1;
    const std::size_t slash = topic.find('/', stationStart);
    // The first slash after the station ends its name and later ones stay in the leaf:
    // "Hall/log/5-0a1b2c3d" gives "Hall" and "log/5-0a1b2c3d".
    if (slash == std::string::npos || slash + 1 == topic.size()) {
        return false;
    }
    std::string name = topic.substr(stationStart, slash - stationStart);
    if (!IsValidStationName(name, nullptr)) {
        return false;
    }
    *station = std::move(name);
    *leaf = topic.substr(slash + 1);
    return true;
}

std::string MakeLogId(std::uint32_t startTime, const std::string& fileBaseName)
{
    // sodium_init is idempotent and thread-safe; the hash needs no other set-up.
    if (sodium_init() < 0) {
        // An empty id means that libsodium could not start; IsValidLogId refuses it.
        return {};
    }
    // The full default length is hashed and then cut. BLAKE2b mixes the output length into its
    // result, so asking for 4 bytes directly would give other ids.
    std::array<unsigned char, crypto_generichash_BYTES> hash{};
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(fileBaseName.data()),
                       fileBaseName.size(), nullptr, 0);
    // The longest id has 10 digits, a dash and 8 hex digits, 20 bytes with the terminating zero.
    char text[32];
    std::snprintf(text, sizeof text, "%u-%02x%02x%02x%02x", startTime, hash[0], hash[1], hash[2],
                  hash[3]);
    return text;
}

}  // namespace quorvant
