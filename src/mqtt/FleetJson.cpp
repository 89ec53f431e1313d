/*
 * Builds the JSON text for a list of stations and for the recent records of one log file.
 * StationsJson writes one object per station and takes its state from StandingOf, which compares
 * the last message with a `now` the caller passes in, so the result does not depend on a clock
 * read here. RecentRecordsJson reads the log file itself and gives points oldest first. Absent
 * levels and times are written as null, so their keys stay in place for the reader.
 */
#include "mqtt/FleetJson.h"

#include <cstring>

#include "alerts/AlarmMessage.h"
#include "core/JsonObject.h"
#include "mqtt/StationLogFile.h"

namespace quorvant::mqtt {

namespace {

constexpr const char* kIsoUtc = "%Y-%m-%dT%H:%M:%SZ";
// Below this a stored level means "no value".
constexpr double kNoLevel = -200.0;

// For levels held as an optional, where absence is explicit; AddStoredLevel is for those from a
// log record, which mark it by a very low number.
JsonObject& AddLevel(JsonObject& json, std::string_view key, const std::optional<double>& value)
{
    return value ? json.AddDouble(key, *value) : json.AddRaw(key, "null");
}

JsonObject& AddStoredLevel(JsonObject& json, std::string_view key, double value)
{
    return value > kNoLevel ? json.AddFloat(key, value) : json.AddRaw(key, "null");
}

JsonObject& AddTime(JsonObject& json, std::string_view key, std::int64_t seconds)
{
    // Zero or less means the time is not known.
    return seconds > 0 ? json.Add(key, UtcText(seconds, kIsoUtc)) : json.AddRaw(key, "null");
}

std::string LogsJson(const std::vector<CFleetArchive::LogSummary>& logs)
{
    std::string json = "[";
    for (const CFleetArchive::LogSummary& log : logs) {
        std::string holes = "[";
        for (const auto& [first, last] : log.holes) {
            // A length above 1 means something already follows the opening bracket, so a comma is
            // due.
            holes +=
                (holes.size() > 1 ? "," : "") +
                JsonObject().Add("from", std::int64_t(first)).Add("to", std::int64_t(last)).Text();
        }
        json += (json.size() > 1 ? "," : "") + JsonObject()
                                                   .Add("id", log.logId)
                                                   .Add("records", std::int64_t(log.records))
                                                   .AddRaw("holes", holes + "]")
                                                   .Text();
    }
    return json + "]";
}

std::string StationJson(const FleetStation& station, std::int64_t now, std::int64_t staleAfter)
{
    const StationStanding standing = StandingOf(station, now, staleAfter);
    JsonObject json;
    json.Add("name", station.name)
        .Add("online", std::string_view(standing.state) == "live")
        .Add("state", std::string_view(standing.state));
    AddTime(json, "since_utc", standing.since);
    AddTime(json, "last_message_utc", station.lastMessage);
    AddTime(json, "last_record_utc", station.lastRecordTime);
    if (station.lastRecordTime > 0) {
        json.Add("last_record_age_s", now - station.lastRecordTime);
    } else {
        json.AddRaw("last_record_age_s", "null");
    }
    AddLevel(json, "level", station.level);
    AddLevel(json, "leq", station.leq);
    AddLevel(json, "lafmax", station.lafmax);
    // Both texts are inserted as they are, so each must already be a complete JSON value or the
    // whole list becomes unreadable.
    json.AddRaw("alarms", station.alarmsJson).AddRaw("health", station.healthJson);
    if (station.logRunning) {
        json.Add("log_running", *station.logRunning);
    } else {
        json.AddRaw("log_running", "null");
    }
    return json.Add("records_archived", std::int64_t(station.recordsArchived))
        .AddRaw("logs", LogsJson(station.logs))
        .Text();
}

}  // namespace

StationStanding StandingOf(const FleetStation& station, std::int64_t now, std::int64_t staleAfter)
{
    // Heard live last: a message, else the newest record's own time (a replay, or the archive).
    const std::int64_t heard =
        station.lastMessage > 0 ? station.lastMessage : station.lastRecordTime;
    // Checked first: a station that said "offline" is offline however recent its last message is.
    if (station.availability == "offline") {
        return {"offline", station.availabilitySince > 0 ? station.availabilitySince : heard};
    }
    // The limit itself still counts as live. With now 1000 and staleAfter 60, a last message at
    // 940 is live, one at 939 is stale since 939.
    if (station.lastMessage == 0 || now - station.lastMessage > staleAfter) {
        return {"stale", heard};
    }
    // The 0 becomes null in "since_utc".
    return {"live", 0};
}

std::string StationsJson(const std::vector<FleetStation>& stations, std::int64_t now,
                         std::int64_t staleAfter)
{
    std::string json = "[";
    for (const FleetStation& station : stations) {
        json += (json.size() > 1 ? "," : "") + StationJson(station, now, staleAfter);
    }
    return json + "]";
}

// Gives at most `max` of the newest records later than `since`, which itself is excluded, so a
// caller can pass the last "t" it received. On failure `*json` is left untouched.
bool RecentRecordsJson(const std::string& path, std::int64_t since, std::size_t max,
                       std::string* json, std::string* why)
{
    StationLogFile file;
    std::uint64_t count = 0;
    if (!file.Open(path, why) || !file.CountRecords(&count, why)) {
        return false;
    }
    const std::int64_t start = file.Header().startTime;
    const double leqCorrection = file.Header().leqCorrection;
    // Records are in time order: walk back from the newest, a chunk at a time, to the first one
    // wanted, so that a poll for the few new records reads only those.
    constexpr std::uint64_t kChunk = 256;
    const std::size_t size = file.RecordSize();
    std::vector<LogRecord> records;
    bool older = false;
    for (std::uint64_t end = count; end > 0 && records.size() < max && !older;) {
        // With 600 records the chunks are 344 to 599, 88 to 343 and 0 to 87.
        const std::uint64_t first = end > kChunk ? end - kChunk : 0;
        std::string bytes;
        if (!file.ReadRecords(first, end - first, &bytes, why)) {
            return false;
        }
        for (std::uint64_t i = end - first; i > 0 && records.size() < max; --i) {
            LogRecord record;
            // Steps by the file's own record size but copies only a LogRecord, so a larger layout
            // must begin with the same fields.
            std::memcpy(&record, bytes.data() + (i - 1) * size, sizeof record);
            // A record's time counts from the start of its log; `since` is absolute.
            if (start + record.time <= since) {
                older = true;
                break;
            }
            records.push_back(record);
        }
        end = first;
    }
    *json = "[";
    // The records were collected newest first, so they are walked backwards.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const std::int64_t time = start + it->time;
        JsonObject point;
        point.Add("t", time).Add("utc", UtcText(time, kIsoUtc));
        AddStoredLevel(point, "level", it->level);
        // The correction is added to real values only. Added to the marker, -200 plus 3 would give
        // -197 and pass as a level.
        AddStoredLevel(point, "leq",
                       it->intervalLeq > kNoLevel ? it->intervalLeq + leqCorrection : kNoLevel);
        AddStoredLevel(point, "lafmax", it->maxLevel);
        *json += (json->size() > 1 ? "," : "") + point.Text();
    }
    *json += "]";
    return true;
}

}  // namespace quorvant::mqtt
