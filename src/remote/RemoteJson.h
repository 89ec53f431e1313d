#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "remote/IRemoteSource.h"

namespace quorvant {

class CLeqData;
class RecordColumns;

namespace remote {

// The JSON texts of the remote view's API. Records are written from the same columns as the
// CLI's dump, member for column, with the same value texts (an empty cell becomes null).

// The newest reading: {"type":"reading", ...}.
std::string ReadingJson(const RemoteLive& live);

// Device, log and current values for /api/v1/status, and the limit profile's raised rules as
// "alarms": [{"rule", "value", "limit", "state" ("open" or "warning"), "since" (seconds since
// 1970)}], levels to 0.01 dB; `fresh`: readings arrive.
std::string StatusJson(const RemoteLive& live, const CLeqData& log, bool logRunning, bool fresh);

// Record i as a JSON object; `lead` is put in front of its members (e.g. the message type).
std::string RecordJson(const RecordColumns& columns, std::size_t i, const std::string& lead = {});

// The records whose time is later than `since`, oldest first, at most `limit` of them.
std::string RecordsJson(const CLeqData& log, std::int64_t since, std::size_t limit);

// Tells live clients that the log started, stopped or was rewritten (a correction change):
// the records they hold may be stale, /api/v1/records has the current ones.
std::string LogEventJson(const CLeqData& log, bool live);

// The letter of a program weighting code ("A", "C", "Z" ...).
std::string WeightingLetter(int code);

}  // namespace remote
}  // namespace quorvant
