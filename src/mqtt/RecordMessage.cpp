/*
 * Turns log records, log announcements and want lists into JSON text and back. The encoders build
 * the text with JsonObject and put the stored bytes beside the readable fields as base64. Each
 * decoder parses the text, pulls the fields through a FieldReader that keeps the reason for a
 * refusal, checks that they agree with one another, and only then moves its local result to the
 * caller, so `out` is untouched on failure. An encoder and its decoder spell their keys
 * separately, so a key must be changed in both.
 */
#include "mqtt/RecordMessage.h"

#include <cmath>
#include <cstring>

#include "alerts/AlarmMessage.h"
#include "core/JsonObject.h"
#include "leq/GuidelineName.h"
#include "mqtt/MessageFields.h"
#include "mqtt/MqttNames.h"

namespace quorvant {

using mqtt_fields::FieldReader;

namespace {

constexpr const char* kIsoUtc = "%Y-%m-%dT%H:%M:%SZ";
// ReadLogMessageHeader copies this many bytes without looking at the length, so a message's
// `header` must hold them.
constexpr std::size_t kHeaderBytes = sizeof(LogHeader) + sizeof(LogInfoRecord);
// A double holds whole numbers exactly up to 2^53 (9007199254740992), so an index within this
// limit survives a JSON reader that keeps numbers as doubles.
constexpr std::uint64_t kMaxIndex = std::uint64_t{1} << 53;

template <std::size_t N>
std::string NumberArray(const float (&values)[N])
{
    std::string text = "[";
    for (std::size_t i = 0; i < N; ++i) {
        text += (i == 0 ? "" : ",") + JsonObject::Number(values[i]);
    }
    return text + "]";
}

// A weather value; the stored "not recorded" mark becomes null.
std::string WeatherValue(float value)
{
    // The mark is found by exact equality; a value merely close to it is written as a number.
    return value == kNotRecorded ? std::string("null") : JsonObject::Number(value);
}

template <class Record>
std::string WeatherJson(const Record& r)
{
    // The whole object becomes null only when all four values are missing. With just a temperature
    // recorded, the object is written with three null members, and ReadWeather leaves those three
    // empty.
    if (r.temperature == kNotRecorded && r.humidity == kNotRecorded &&
        r.windSpeed == kNotRecorded && r.windDirection == kNotRecorded) {
        return "null";
    }
    return JsonObject()
        .AddRaw("temperature", WeatherValue(r.temperature))
        .AddRaw("humidity", WeatherValue(r.humidity))
        .AddRaw("wind_speed", WeatherValue(r.windSpeed))
        .AddRaw("wind_direction", WeatherValue(r.windDirection))
        .Text();
}

template <class Record>
JsonObject RecordJsonStart(const Record& r, const RecordOrigin& origin)
{
    JsonObject json;
    json.Add("station", origin.station).Add("log_id", origin.logId);
    json.Add("index", static_cast<std::int64_t>(origin.index));
    // Widened to 64 bits before adding, because the sum of two 32-bit times can wrap: a start of
    // 4294967290 plus 10 seconds must give 4294967300, not 4.
    json.Add("utc", UtcText(std::int64_t{origin.logStartTime} + r.time, kIsoUtc));
    json.Add("time", r.time);
    json.AddFloat("duration", r.duration).AddFloat("level", r.level);
    json.AddFloat("min", r.minLevel).AddFloat("max", r.maxLevel);
    json.AddFloat("session_leq", r.sessionLeq).AddFloat("period_leq", r.periodLeq);
    json.AddFloat("interval_leq", r.intervalLeq).AddFloat("peak", r.peak);
    // Any nonzero stored value is written as 1; the value itself survives only in the raw bytes.
    json.Add("overload", int{r.overload != 0});
    json.AddRaw("weather", WeatherJson(r));
    return json;
}

// The size is passed along so that zero bytes inside the record do not end the string.
std::string RawBytes(const void* record, std::size_t size)
{
    return std::string(static_cast<const char*>(record), size);
}

// Reads with its own FieldReader, so that reasons name the weather object, then hands a failure to
// `outer`, the reader whose reason the caller reports. A null member arrives as NaN and leaves its
// optional empty.
bool ReadWeather(const JsonValue& object, RecordWeather* weather, FieldReader& outer)
{
    FieldReader fields(object, "record message weather");
    const std::pair<const char*, std::optional<double>*> members[] = {
        {"temperature", &weather->temperature},
        {"humidity", &weather->humidity},
        {"wind_speed", &weather->windSpeed},
        {"wind_direction", &weather->windDirection},
    };
    for (const auto& [key, target] : members) {
        double value = 0.0;
        if (!fields.Number(key, &value)) {
            return outer.Fail(fields.Reason());
        }
        if (!std::isnan(value)) {
            *target = value;
        }
    }
    return true;
}

bool ReadBands(const JsonValue& object, RecordBands* bands, FieldReader& outer)
{
    FieldReader fields(object, "record message bands");
    const std::pair<const char*, std::array<double, kBandCount>*> members[] = {
        {"interval_leq", &bands->intervalLeq},
        {"session_leq", &bands->sessionLeq},
        {"min", &bands->min},
        {"max", &bands->max},
        {"level", &bands->level},
    };
    for (const auto& [key, target] : members) {
        const JsonValue* array = nullptr;
        // Asking for kBandCount items here is what lets the loop below index the array without a
        // bounds check of its own.
        if (!fields.Array(key, kBandCount, &array)) {
            return outer.Fail(fields.Reason());
        }
        for (std::size_t i = 0; i < kBandCount; ++i) {
            const JsonValue& item = array->items[i];
            // Null is let through and stored as NaN, so a band without a number form does not cost
            // the whole record.
            if (item.kind != JsonValue::Kind::Number && item.kind != JsonValue::Kind::Null) {
                return outer.Fail("\"bands\".\"" + std::string(key) + "\" holds a non-number");
            }
            (*target)[i] = item.kind == JsonValue::Kind::Number ? item.number : std::nan("");
        }
    }
    return true;
}

bool ReadNames(FieldReader& fields, std::string* station, std::string* logId)
{
    std::string why;
    if (!fields.Text("station", station) || !fields.Text("log_id", logId)) {
        return false;
    }
    // The second check is skipped once the first fails, so `why` holds the reason for the name
    // that was refused.
    if (!IsValidStationName(*station, &why) || !IsValidLogId(*logId, &why)) {
        return fields.Fail(why);
    }
    return true;
}

bool ReadReadableValues(FieldReader& fields, RecordMessage* m)
{
    const std::pair<const char*, double*> numbers[] = {
        {"duration", &m->duration},
        {"level", &m->level},
        {"min", &m->min},
        {"max", &m->max},
        {"session_leq", &m->sessionLeq},
        {"period_leq", &m->periodLeq},
        {"interval_leq", &m->intervalLeq},
        {"peak", &m->peak},
    };
    for (const auto& [key, target] : numbers) {
        if (!fields.Number(key, target)) {
            return false;
        }
    }
    return fields.Flag("overload", &m->overload);
}

// The raw record: a plain or an octave record whose time field is the message's time, and
// bands given exactly when the record is an octave one.
bool CheckRawRecord(FieldReader& fields, const RecordMessage& m)
{
    // This must come first: IsOctave() only asks whether the size is 279, so any other length
    // would pass for a plain record, and the copy of the time below needs at least four bytes.
    if (m.raw.size() != sizeof(LogRecord) && m.raw.size() != sizeof(OctaveLogRecord)) {
        return fields.Fail("\"raw_b64\" holds " + std::to_string(m.raw.size()) +
                           " bytes, not a record (59 or 279)");
    }
    if (m.IsOctave() != m.bands.has_value()) {
        return fields.Fail(m.IsOctave() ? "an octave record without \"bands\""
                                        : "\"bands\" given for a record without bands");
    }
    std::uint32_t rawTime = 0;
    // Relies on the time being the first four bytes of both record forms. It is copied out because
    // a string's buffer promises no alignment for a wider type.
    std::memcpy(&rawTime, m.raw.data(), sizeof rawTime);
    if (rawTime != m.time) {
        return fields.Fail("the record's stored time " + std::to_string(rawTime) +
                           " differs from \"time\" " + std::to_string(m.time));
    }
    return true;
}

}  // namespace

std::string EncodeRecordMessage(const LogRecord& record, const RecordOrigin& origin)
{
    JsonObject json = RecordJsonStart(record, origin);
    json.Add("raw_b64", mqtt_fields::ToBase64(RawBytes(&record, sizeof record)));
    return json.Text();
}

std::string EncodeRecordMessage(const OctaveLogRecord& record, const RecordOrigin& origin)
{
    JsonObject json = RecordJsonStart(record, origin);
    // The arrays are finished JSON text, so they go in with AddRaw. ReadBands expects these same
    // five keys.
    json.AddRaw("bands", JsonObject()
                             .AddRaw("interval_leq", NumberArray(record.bandIntervalLeq))
                             .AddRaw("session_leq", NumberArray(record.bandSessionLeq))
                             .AddRaw("min", NumberArray(record.bandMin))
                             .AddRaw("max", NumberArray(record.bandMax))
                             .AddRaw("level", NumberArray(record.bandLevel))
                             .Text());
    json.Add("raw_b64", mqtt_fields::ToBase64(RawBytes(&record, sizeof record)));
    return json.Text();
}

bool DecodeRecordMessage(const std::string& json, RecordMessage* out, std::string* why)
{
    JsonValue object;
    if (!mqtt_fields::ParseObject(json, "record message", &object, why)) {
        return false;
    }
    FieldReader fields(object, "record message");
    RecordMessage m;
    // Count fills a 64-bit value; the UINT32_MAX limit given to it below means the later narrowing
    // loses nothing.
    std::uint64_t time = 0;
    const JsonValue* weather = nullptr;
    // The chain stops at the first failure, which leaves that field's reason in `fields`. The
    // weather is emplaced only when an object was sent, so a null leaves it unset.
    bool ok = ReadNames(fields, &m.station, &m.logId) &&
              fields.Count("index", kMaxIndex, &m.index) && fields.Text("utc", &m.utc) &&
              fields.Count("time", UINT32_MAX, &time) && ReadReadableValues(fields, &m) &&
              fields.OptionalObject("weather", &weather) &&
              (weather == nullptr || ReadWeather(*weather, &m.weather.emplace(), fields)) &&
              fields.Bytes("raw_b64", 0, &m.raw);
    m.time = static_cast<std::uint32_t>(time);
    // A plain record is encoded without this key, so its absence is accepted here; CheckRawRecord
    // then decides, once the raw size is known too, whether bands had to be there.
    if (ok && object.Member("bands") != nullptr) {
        const JsonValue* bands = nullptr;
        ok = fields.OptionalObject("bands", &bands) &&
             (bands == nullptr || ReadBands(*bands, &m.bands.emplace(), fields));
    }
    ok = ok && CheckRawRecord(fields, m);
    if (!ok) {
        *why = fields.Reason();
        return false;
    }
    *out = std::move(m);
    return true;
}

// The octave flag, record size and log id are all derived from the header and file name, in the
// same way CheckLogHeader derives them again on the receiving side. A change to one must be made
// in the other.
LogMessage MakeLogMessage(const std::string& station, const std::string& fileBaseName,
                          const LogHeader& header, const LogInfoRecord& info)
{
    LogMessage m;
    m.station = station;
    m.logId = MakeLogId(header.startTime, fileBaseName);
    m.file = fileBaseName;
    m.guideline = GuidelineName(info.guideline);
    m.interval = info.logInterval;
    m.octave = (header.flags & kLogFlagOctave) != 0;
    m.recordSize = m.octave ? sizeof(OctaveLogRecord) : sizeof(LogRecord);
    m.header = RawBytes(&header, sizeof header) + RawBytes(&info, sizeof info);
    return m;
}

std::string EncodeLogMessage(const LogMessage& m)
{
    JsonObject json;
    json.Add("station", m.station).Add("log_id", m.logId).Add("file", m.file);
    json.Add("guideline", m.guideline).AddDouble("interval", m.interval);
    json.Add("octave", m.octave).Add("record_size", m.recordSize);
    json.Add("header_b64", mqtt_fields::ToBase64(m.header));
    return json.Text();
}

void ReadLogMessageHeader(const LogMessage& message, LogHeader* header, LogInfoRecord* info)
{
    std::memcpy(header, message.header.data(), sizeof *header);
    std::memcpy(info, message.header.data() + sizeof *header, sizeof *info);
}

namespace {

bool CheckLogHeader(FieldReader& fields, const LogMessage& m)
{
    // A slash would turn the name into a path, and a zero byte would cut it short in a C call.
    if (m.file.empty() || m.file.find('/') != std::string::npos ||
        m.file.find('\0') != std::string::npos) {
        return fields.Fail("\"file\" is not a file's base name");
    }
    LogHeader header{};
    LogInfoRecord info{};
    ReadLogMessageHeader(m, &header, &info);
    // Version and tag are checked before the flags and start time are used, since those fields
    // mean what is expected only in a current header.
    if (header.version != kCurrentLogVersion || info.tag != kLogInfoTag) {
        return fields.Fail("\"header_b64\" is not the header of a current .leq file");
    }
    const bool octave = (header.flags & kLogFlagOctave) != 0;
    if (octave != m.octave) {
        return fields.Fail("\"octave\" disagrees with the header's flags");
    }
    if (m.recordSize != (octave ? sizeof(OctaveLogRecord) : sizeof(LogRecord))) {
        return fields.Fail("\"record_size\" " + std::to_string(m.recordSize) +
                           " does not fit the log's record form");
    }
    // The id is computed afresh from the start time and file name, so a message cannot pair one
    // log's header with another log's id.
    if (MakeLogId(header.startTime, m.file) != m.logId) {
        return fields.Fail("\"log_id\" " + m.logId +
                           " does not belong to the header's start time and file name");
    }
    return true;
}

}  // namespace

bool DecodeLogMessage(const std::string& json, LogMessage* out, std::string* why)
{
    JsonValue object;
    if (!mqtt_fields::ParseObject(json, "log message", &object, why)) {
        return false;
    }
    FieldReader fields(object, "log message");
    LogMessage m;
    std::uint64_t recordSize = 0;
    bool ok = ReadNames(fields, &m.station, &m.logId) && fields.Text("file", &m.file) &&
              fields.Text("guideline", &m.guideline) && fields.Number("interval", &m.interval) &&
              fields.Flag("octave", &m.octave) &&
              fields.Count("record_size", sizeof(OctaveLogRecord), &recordSize) &&
              fields.Bytes("header_b64", kHeaderBytes, &m.header);
    m.recordSize = static_cast<std::uint32_t>(recordSize);
    // Runs only after every field was read, because it copies the header and log information out
    // of `m.header`.
    ok = ok && CheckLogHeader(fields, m);
    if (!ok) {
        *why = fields.Reason();
        return false;
    }
    *out = std::move(m);
    return true;
}

std::string EncodeWantMessage(const WantMessage& message)
{
    JsonObject logs;
    // The map is ordered by log id, so equal want lists are written in the same order.
    for (const auto& [logId, index] : message.logs) {
        logs.Add(logId, static_cast<std::int64_t>(index));
    }
    return JsonObject().AddRaw("logs", logs.Text()).Text();
}

bool DecodeWantMessage(const std::string& json, WantMessage* out, std::string* why)
{
    JsonValue object;
    if (!mqtt_fields::ParseObject(json, "want message", &object, why)) {
        return false;
    }
    FieldReader fields(object, "want message");
    const JsonValue* logs = nullptr;
    // Fail returns false, so its negation both records the reason and enters this branch. Past
    // this point `logs` is not null.
    if (!fields.OptionalObject("logs", &logs) ||
        (logs == nullptr && !fields.Fail("\"logs\" is null"))) {
        *why = fields.Reason();
        return false;
    }
    WantMessage m;
    FieldReader entries(*logs, "want message");
    for (const auto& [logId, value] : logs->members) {
        std::string reason;
        std::uint64_t index = 0;
        // An empty `reason` means the id was valid and the index was refused, so the text comes
        // from the reader instead. One bad entry refuses the whole message.
        if (!IsValidLogId(logId, &reason) || !entries.Count(logId, kMaxIndex, &index)) {
            *why = reason.empty() ? entries.Reason() : "want message: " + reason;
            return false;
        }
        m.logs[logId] = index;
    }
    *out = std::move(m);
    return true;
}

}  // namespace quorvant
