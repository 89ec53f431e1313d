#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "limits/CAlarmTracker.h"
#include "limits/HealthChange.h"

namespace quorvant {

// An alarm change with what tells a receiver where it comes from.
struct AlarmNotice {
    std::string station;  // UTF-8
    std::string profile;
    std::string logFile;            // the log's file name, no folder
    std::int64_t absoluteTime = 0;  // seconds since 1970 of the record that changed it
    AlarmEvent event;
};

// An absolute time in UTC, as strftime writes it with `format` ("%Y-%m-%dT%H:%M:%SZ").
std::string UtcText(std::int64_t absoluteTime, const char* format);

// The JSON body of a webhook call: {"station", "profile", "log", "rule", "event" ("opened",
// "reminder", "closed"), "time" (UTC, ISO 8601), "record_time", "value", "limit", "peak"},
// levels to 0.01 dB.
std::string AlarmJson(const AlarmNotice& notice);

// A health alarm of the station itself: the device stopped answering, the log file cannot be
// written, e-mails fail, the disk fills up: "opened" when it begins, "closed" when it is over;
// the clock jumped: "occurred", once.
struct HealthNotice {
    std::string station;
    std::string logFile;
    std::string subject;  // "device", "log file", "e-mail", "clock" or "disk"
    HealthChange::Kind kind = HealthChange::Kind::Opened;
    std::string text;  // what the user is told
    std::int64_t absoluteTime = 0;
    // For a clock jump: the time the clock should have shown; `absoluteTime` is what it showed.
    std::optional<std::int64_t> expectedTime;
};

// {"station", "log", "health" (the subject), "event" ("opened", "closed" or "occurred"), "time",
// "text"}, and for a clock jump "expected_time".
std::string HealthJson(const HealthNotice& notice);
// One line for a terminal: "health alarm opened: e-mail: E-mails fail: ...".
std::string HealthLine(const HealthNotice& notice);

// One line for a log or a terminal: "alarm opened: LAeq 15 min 101.23 dB (limit 100 dB) at
// 2026-12-19T21:00:00Z".
std::string AlarmLine(const AlarmNotice& notice);

}  // namespace quorvant
