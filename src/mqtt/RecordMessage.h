#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"

namespace quorvant {

// The JSON messages a station and the fleet collector exchange over MQTT. Each record message
// carries the record's stored bytes (`raw_b64`), so a collector's archive is a byte-exact copy
// of the station's log; the readable numbers beside them are for other consumers.
//
// Decoding never trusts the sender: every refusal says why, and nothing that decodes can make a
// collector write outside its archive or a record the loader would not read back.

// Weather of a record; a field that was not recorded is empty.
struct RecordWeather {
    std::optional<double> temperature;
    std::optional<double> humidity;
    std::optional<double> windSpeed;
    std::optional<double> windDirection;
};

// Band values of an octave record, index 0 = 16 Hz.
struct RecordBands {
    std::array<double, kBandCount> intervalLeq{};
    std::array<double, kBandCount> sessionLeq{};
    std::array<double, kBandCount> min{};
    std::array<double, kBandCount> max{};
    std::array<double, kBandCount> level{};
};

struct RecordMessage {
    std::string station;  // UTF-8
    std::string logId;
    std::uint64_t index = 0;  // 0-based position in the .leq file
    std::string utc;          // "2026-12-19T19:03:01Z": log start + time
    std::uint32_t time = 0;   // seconds since the log's start
    // Readable values; JSON null (a value without a number form) reads as NaN.
    double duration = 0.0;
    double level = 0.0;
    double min = 0.0;
    double max = 0.0;
    double sessionLeq = 0.0;
    double periodLeq = 0.0;
    double intervalLeq = 0.0;
    double peak = 0.0;
    bool overload = false;
    std::optional<RecordWeather> weather;
    std::optional<RecordBands> bands;  // octave logs only
    std::string raw;                   // the record's stored bytes (59 or 279)

    bool IsOctave() const { return raw.size() == sizeof(OctaveLogRecord); }
};

// Where a record comes from.
struct RecordOrigin {
    std::string station;
    std::string logId;
    std::uint64_t index = 0;
    std::uint32_t logStartTime = 0;  // header.startTime, seconds since 1970 UTC
};

std::string EncodeRecordMessage(const LogRecord& record, const RecordOrigin& origin);
std::string EncodeRecordMessage(const OctaveLogRecord& record, const RecordOrigin& origin);
bool DecodeRecordMessage(const std::string& json, RecordMessage* out, std::string* why);

// The announcement of a log, retained on "<prefix>/<station>/log/<logid>".
struct LogMessage {
    std::string station;
    std::string logId;
    std::string file;       // base name of the station's .leq file
    std::string guideline;  // "Generic", "British", ...
    double interval = 1.0;  // s
    bool octave = false;
    std::uint32_t recordSize = sizeof(LogRecord);
    std::string header;  // LogHeader followed by LogInfoRecord, as stored in the file
};

// A log message for the log whose file starts with `header` and `info`.
LogMessage MakeLogMessage(const std::string& station, const std::string& fileBaseName,
                          const LogHeader& header, const LogInfoRecord& info);
std::string EncodeLogMessage(const LogMessage& message);
// Checks the header bytes too: current version, log information present, record size, octave
// flag, start time and file name agree with the log id.
bool DecodeLogMessage(const std::string& json, LogMessage* out, std::string* why);
// The header and log information of a decoded message.
void ReadLogMessageHeader(const LogMessage& message, LogHeader* header, LogInfoRecord* info);

// What a collector lacks: per log id, the first record index it does not hold durably.
struct WantMessage {
    std::map<std::string, std::uint64_t> logs;
};

std::string EncodeWantMessage(const WantMessage& message);
bool DecodeWantMessage(const std::string& json, WantMessage* out, std::string* why);

}  // namespace quorvant
