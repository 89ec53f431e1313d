#pragma once

#include <cstdint>
#include <string>

#include "limits/CAlarmTracker.h"

namespace quorvant {

// An alarm change with what tells a receiver where it comes from.
struct AlarmNotice {
    std::string station;  // UTF-8
    std::string profile;
    std::string logFile;            // the log's file name, no folder
    std::int64_t absoluteTime = 0;  // seconds since 1970 of the record that changed it
    AlarmEvent event;
};

// The JSON body of a webhook call: {"station", "profile", "log", "rule", "event" ("opened",
// "reminder", "closed"), "time" (UTC, ISO 8601), "record_time", "value", "limit", "peak"},
// levels to 0.01 dB.
std::string AlarmJson(const AlarmNotice& notice);

// One line for a log or a terminal: "alarm opened: LAeq 15 min 101.23 dB (limit 100 dB) at
// 2026-12-19T21:00:00Z".
std::string AlarmLine(const AlarmNotice& notice);

}  // namespace quorvant
