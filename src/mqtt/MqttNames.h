#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvant {

// The topic prefix when none is configured.
inline constexpr std::string_view kDefaultMqttPrefix = "quorvant/v1";
inline constexpr std::size_t kMaxStationNameBytes = 64;

// A station name is 1..64 bytes of well-formed UTF-8 without '/', '+', '#' or control
// characters, and not "." or "..". It becomes one topic level and, on the collector, one folder
// name, so this is the only check that stands between a broker message and the file system.
// On false `why` (when given) says what is wrong.
bool IsValidStationName(const std::string& name, std::string* why);

// A log id is "<start time in decimal>-<8 lowercase hex digits>", as MakeLogId forms it.
bool IsValidLogId(const std::string& logId, std::string* why);

// A prefix is one or more non-empty topic levels of UTF-8 without wildcards, no leading or
// trailing '/'.
bool IsValidMqttPrefix(const std::string& prefix, std::string* why);

// "<prefix>/<station>/<leaf>".
std::string Topic(const std::string& prefix, const std::string& station, const std::string& leaf);

// Splits "<prefix>/<station>/<leaf>" into its station and leaf (the leaf may hold '/', as in
// "log/<logid>"). False when the topic is not under the prefix, the station name is invalid or
// the leaf is empty.
bool SplitTopic(const std::string& prefix, const std::string& topic, std::string* station,
                std::string* leaf);

// The id of a log: its start time in decimal, '-', and the first four bytes of the BLAKE2b hash
// (libsodium's generic hash, default length) of the file's base name in UTF-8, as lowercase hex.
// The same file gives the same id after a restart; a new file gives a new id.
std::string MakeLogId(std::uint32_t startTime, const std::string& fileBaseName);

}  // namespace quorvant
