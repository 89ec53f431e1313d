#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "leq/CLeqFileWriter.h"

namespace quorvant::bench {

inline constexpr std::uint32_t kWeekRecords = 7 * 86400;

// A week of one-second records as a long unattended measurement leaves it: a slowly varying
// level, weather readings when asked for, and for the British guidelines 15-minute periods with
// an hour's rolling length. False when the file cannot be written.
inline bool WriteWeekLog(const std::string& path, std::int32_t guideline, bool weather)
{
    LogHeader header{};
    header.version = kCurrentLogVersion;
    header.startTime = 1700000000;
    header.flags = weather ? kLogFlagWeather : 0;
    LogInfoRecord info{};
    info.tag = kLogInfoTag;
    info.guideline = guideline;
    info.guidelineParams.british.periodLength = 900;
    info.guidelineParams.british.rollingLength = 3600;
    info.guidelineParams.britishIndustrial.periodLength = 900;
    info.guidelineParams.britishIndustrial.rollingLength = 3600;
    std::vector<LogRecord> records(kWeekRecords);
    for (std::uint32_t i = 0; i < kWeekRecords; ++i) {
        LogRecord& r = records[i];
        r = {};
        r.time = i + 1;
        r.level = r.intervalLeq = 55.0f + 10.0f * std::sin(static_cast<float>(i) * 0.001f);
        r.minLevel = r.level - 3.0f;
        r.maxLevel = r.level + 5.0f;
        r.sessionLeq = 60.0f;
        r.duration = 1.0f;
        r.peak = r.maxLevel + 20.0f;
        r.temperature = r.humidity = r.windSpeed = r.windDirection = r.reserved = kNotRecorded;
        if (weather) {
            r.temperature = 12.0f + 0.5f * static_cast<float>(i % 20);
            r.humidity = 60.0f;
            r.windSpeed = 2.5f;
            r.windDirection = static_cast<float>(i % 360);
        }
    }
    return WriteLeqFile(path, header, info, records);
}

}  // namespace quorvant::bench
