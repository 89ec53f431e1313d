#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvant {

// What a rule measures: the energy mean of the interval Leqs in A or C weighting, the records'
// highest level, or their C-weighted peak.
enum class LimitMetric { LAeq, LCeq, Lmax, LCpeak };

// Over which records a value is formed: the records of the last T seconds, the records of each
// local clock block of T seconds, every record so far, or the record alone.
enum class WindowKind { Sliding, Blocks, Whole, Record };

struct RuleWindow {
    WindowKind kind = WindowKind::Record;
    std::uint32_t seconds = 0;  // sliding and blocks only
};

struct LimitLevels {
    double limit = 0.0;
    std::optional<double> warning;
};

// From `fromSecond` of the local day on, until the next entry, these levels apply.
struct ScheduleEntry {
    std::int32_t fromSecond = 0;
    LimitLevels levels;
};

struct LimitRule {
    std::string name;
    LimitMetric metric = LimitMetric::LAeq;
    RuleWindow window;
    LimitLevels levels;
    double minDuration = 0.0;             // seconds an episode lasts before it raises an alarm
    double hysteresis = 1.0;              // dB below the limit that end an alarm
    std::vector<ScheduleEntry> schedule;  // sorted by fromSecond

    // The levels in force at `secondOfDay` local time: the last schedule entry that has begun,
    // the day's last entry before the first one begins, the rule's own levels without a schedule.
    const LimitLevels& LevelsAt(std::int32_t secondOfDay) const;
};

struct LimitProfile {
    std::string name;
    std::string source;
    std::vector<LimitRule> rules;
};

// Reads a profile from its JSON text. Keys the format does not have are refused, so that a
// misspelt "warnig" never silently drops a level. On false `error` names the line and the field.
bool ReadLimitProfile(std::string_view text, LimitProfile& profile, std::string& error);

const char* MetricName(LimitMetric metric);
const char* WindowKindName(WindowKind kind);

}  // namespace quorvant
