/*
 * Writes alarm and health notices as JSON for a receiver and as single lines for a log or
 * terminal. These forms take their times from UtcText in one ISO 8601 format, so they can be
 * compared as text.
 */
#include "alerts/AlarmMessage.h"

#include <cstdio>
#include <ctime>
#include <string_view>

#include "core/JsonObject.h"
#include "core/LineText.h"
#include "limits/LevelText.h"
#include "limits/RuleOutcome.h"

namespace quorvant {

namespace {

constexpr const char* kIsoUtc = "%Y-%m-%dT%H:%M:%SZ";

}  // namespace

std::string UtcText(std::int64_t absoluteTime, const char* format)
{
    const std::time_t time = static_cast<std::time_t>(absoluteTime);
    std::tm utc{};
    // The reentrant form fills the local `utc`; plain gmtime would share one static result between
    // threads.
    gmtime_r(&time, &utc);
    // Room for 63 characters and the terminator. The ISO form takes 20 for a four-digit year; a
    // longer format must still fit, as strftime leaves the contents undefined when it does not.
    char text[64];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

std::string AlarmJson(const AlarmNotice& notice)
{
    const AlarmEvent& event = notice.event;
    JsonObject json;
    json.Add("station", notice.station).Add("profile", notice.profile).Add("log", notice.logFile);
    json.Add("rule", event.rule).Add("event", std::string_view(AlarmKindName(event.kind)));
    json.Add("time", UtcText(notice.absoluteTime, kIsoUtc)).Add("record_time", event.time);
    // The measured levels are rounded, while the limit below is passed on as it was set.
    json.AddDouble("value", RoundedToHundredths(event.value));
    json.AddDouble("limit", event.limit);
    json.AddDouble("peak", RoundedToHundredths(event.peak));
    return json.Text();
}

std::string HealthJson(const HealthNotice& notice)
{
    JsonObject json;
    json.Add("station", notice.station).Add("log", notice.logFile);
    json.Add("health", notice.subject).Add("event", std::string_view(HealthKindName(notice.kind)));
    json.Add("time", UtcText(notice.absoluteTime, kIsoUtc)).Add("text", notice.text);
    // Without an expected time the member is left out, not written as null.
    if (notice.expectedTime) {
        json.Add("expected_time", UtcText(*notice.expectedTime, kIsoUtc));
    }
    return json.Text();
}

std::string HealthLine(const HealthNotice& notice)
{
    std::string line = std::string("health alarm ") + HealthKindName(notice.kind) + ": " +
                       notice.subject + ": " + notice.text;
    if (notice.expectedTime) {
        // Appended as a sentence of its own, so the notice's text should end with a full stop.
        line += " The clock should have shown " + UtcText(*notice.expectedTime, kIsoUtc) +
                " and showed " + UtcText(notice.absoluteTime, kIsoUtc) + ".";
    }
    return line;
}

std::string AlarmLine(const AlarmNotice& notice)
{
    const AlarmEvent& event = notice.event;
    return std::string("alarm ") + AlarmKindName(event.kind) + ": " + OneLineText(event.rule) +
           " " + ValueText(event.value, 2) + " dB (limit " + LimitText(event.limit) + " dB) at " +
           UtcText(notice.absoluteTime, kIsoUtc);
}

}  // namespace quorvant
