/*
 * Turns the live values, the log's state and its records into JSON texts. CurrentValues and
 * LogStatus each build an object that is used twice: nested in StatusJson, and behind a type in
 * ReadingJson or LogEventJson, so both uses carry the same keys. RecordsJson picks a range of
 * records and has RecordJson write each one. The functions take no lock themselves, so the log
 * must not change during a call.
 */
#include "remote/RemoteJson.h"

#include <algorithm>

#include "core/JsonObject.h"
#include "leq/CLeqData.h"
#include "leq/GuidelineName.h"
#include "leq/LogInfoRecord.h"
#include "leq/RecordColumns.h"
#include "limits/RuleOutcome.h"

namespace quorvant::remote {

namespace {

// Levels the engine marks as "no value" (-200 and below) are null.
void AddLevel(JsonObject& json, std::string_view key, double value)
{
    if (value <= -200.0) {
        json.AddRaw(key, "null");
    } else {
        json.AddDouble(key, value);
    }
}

// A value text of a listing is a JSON number unless it is empty, NaN or infinite.
bool IsJsonNumber(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    // The first character after an optional minus decides: "-12.5" passes by its 1, while "nan",
    // "-inf" and a lone "-" fail.
    const char first = text[0] == '-' && text.size() > 1 ? text[1] : text[0];
    return first >= '0' && first <= '9';
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

JsonObject CurrentValues(const RemoteLive& live)
{
    const SplValues& v = live.values;
    JsonObject json;
    AddLevel(json, "level", v.level);
    AddLevel(json, "lmax", v.lmax);
    AddLevel(json, "lmin", v.lmin);
    AddLevel(json, "lmaxSinceReset", v.lmaxSinceReset);
    AddLevel(json, "leq", v.leq);
    AddLevel(json, "periodLeq", v.periodLeq);
    AddLevel(json, "rollingLeq", v.rollingLeq);
    AddLevel(json, "peak", v.peakNow);
    AddLevel(json, "peakMax", v.peakMax);
    // Presence decides here, not the value: a budget of 0 or below is still sent as a number.
    if (live.budget) {
        json.AddDouble("budget", *live.budget);
    } else {
        json.AddRaw("budget", "null");
    }
    json.Add("overload", v.overload)
        .Add("weighting", WeightingLetter(v.weighting))
        .Add("timeWeighting", v.fast ? std::string_view("F") : std::string_view("S"))
        .Add("elapsedText", v.elapsedText)
        .Add("exceedances", v.exceedancesInHistory)
        .Add("exceedanceTotal", v.exceedanceTotal)
        .Add("readingCount", static_cast<std::int64_t>(live.readingCount));
    return json;
}

// A level that is not set yet (0 before the first log fills it in) is null.
void AddSetLevel(JsonObject& json, std::string_view key, double value)
{
    if (value > 0.0) {
        json.AddDouble(key, value);
    } else {
        json.AddRaw(key, "null");
    }
}

std::string AlarmsJson(const RemoteLive& live)
{
    std::string json = "[";
    for (const RuleStanding& alarm : live.alarms) {
        if (json.size() > 1) {
            json += ',';
        }
        json += JsonObject()
                    .Add("rule", alarm.rule)
                    .AddDouble("value", RoundedToHundredths(alarm.value))
                    .AddDouble("limit", alarm.limit)
                    .Add("state", std::string_view(StandingName(alarm.level)))
                    .Add("since", alarm.since)
                    .Text();
    }
    return json + "]";
}

std::string WarningsJson(const RemoteLive& live)
{
    JsonObject json;
    AddSetLevel(json, "leq", live.leqWarning);
    AddSetLevel(json, "lmax", live.lmaxWarning);
    AddSetLevel(json, "peak", live.peakWarning);
    return json.Text();
}

// The object's members without its braces, to be prefixed with others.
std::string Members(const std::string& object)
{
    // {"a":1} gives "a":1, and the empty object {} gives an empty text.
    return object.size() > 2 ? object.substr(1, object.size() - 2) : std::string();
}

JsonObject LogStatus(const CLeqData& log, bool live)
{
    const std::size_t count = log.RecordCount();
    // Without a running log the guideline still comes from CurrentInfo, while the file, times,
    // record count, interval and corrections fall back to empty or 0.
    const LogInfoRecord& info = live ? log.LogInfo() : log.CurrentInfo();
    JsonObject json;
    // An empty log has no last record to take the elapsed time from; without the test on `count`,
    // `count - 1` would wrap round.
    json.Add("running", live)
        .Add("file", live ? FileNameOf(log.Path()) : std::string())
        .Add("startTime", live ? static_cast<std::int64_t>(log.Header().startTime) : 0)
        .Add("elapsed",
             count > 0 && live ? static_cast<std::int64_t>(log.RecordTime(count - 1)) : 0)
        .Add("records", live ? static_cast<std::int64_t>(count) : 0)
        .Add("guideline", info.guideline)
        .Add("guidelineName", GuidelineName(info.guideline))
        .AddDouble("interval", live ? info.logInterval : 0.0)
        .AddDouble("leqCorrection", live ? log.Header().leqCorrection : 0.0)
        .AddDouble("levelCorrection", live ? log.Header().levelCorrection : 0.0);
    return json;
}

}  // namespace

std::string WeightingLetter(int code)
{
    // The code is an index: 0 gives A, 5 gives AU, and a code outside 0 to 7 gives a question
    // mark.
    static const char* const kLetters[] = {"A", "B", "C", "D", "U", "AU", "Z", "M"};
    return code >= 0 && code < 8 ? kLetters[code] : "?";
}

std::string ReadingJson(const RemoteLive& live)
{
    // The comma after the type needs a member behind it, which CurrentValues always supplies.
    return "{\"type\":\"reading\"," + Members(CurrentValues(live).Text()) + "}";
}

std::string StatusJson(const RemoteLive& live, const CLeqData& log, bool logRunning, bool fresh)
{
    const std::string device = JsonObject()
                                   .Add("name", live.deviceName)
                                   .Add("serial", live.deviceSerial)
                                   .Add("description", live.deviceDescription)
                                   .Add("known", live.deviceKnown)
                                   .Add("readingsArrive", fresh)
                                   .Text();
    // The parts are finished JSON already, so they go in raw; added as text they would arrive as
    // quoted strings.
    return JsonObject()
        .AddRaw("device", device)
        .AddRaw("log", LogStatus(log, logRunning).Text())
        .AddRaw("current", CurrentValues(live).Text())
        .AddRaw("warnings", WarningsJson(live))
        .AddRaw("alarms", AlarmsJson(live))
        .Text();
}

std::string RecordJson(const RecordColumns& columns, std::size_t i, const std::string& lead)
{
    // Kept between calls so that a long listing can reuse the same strings; each thread has its
    // own.
    static thread_local std::vector<std::string> values;
    columns.Values(i, values);
    const std::vector<std::string>& names = columns.Names();
    std::string json = "{" + lead;
    for (std::size_t c = 0; c < names.size(); ++c) {
        // `lead` holds finished members without a comma at either end; when it is given, even the
        // first column needs a comma before it.
        if (c > 0 || !lead.empty()) {
            json += ',';
        }
        json += JsonObject::Quoted(names[c]);
        json += ':';
        json += IsJsonNumber(values[c]) ? values[c] : std::string("null");
    }
    return json + "}";
}

std::string RecordsJson(const CLeqData& log, std::int64_t since, std::size_t limit)
{
    const std::size_t count = log.RecordCount();
    // Walks back from the newest record, which relies on times that do not fall. With times 1 to 5
    // and `since` 3 it stops at index 3, the record of time 4; one ending exactly at `since` is
    // left out.
    std::size_t first = count;
    while (first > 0 && static_cast<std::int64_t>(log.RecordTime(first - 1)) > since) {
        --first;
    }
    // The limit keeps the oldest of the new records, so a client can ask again from the last one
    // it got: in that example a limit of 1 gives the record of time 4.
    const std::size_t end = std::min(count, first + limit);
    const RecordColumns columns(log);
    std::string json = "[";
    for (std::size_t i = first; i < end; ++i) {
        if (i > first) {
            json += ',';
        }
        json += RecordJson(columns, i);
    }
    return json + "]";
}

std::string LogEventJson(const CLeqData& log, bool live)
{
    return "{\"type\":\"log\"," + Members(LogStatus(log, live).Text()) + "}";
}

}  // namespace quorvant::remote
