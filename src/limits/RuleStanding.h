#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

// Where a rule stands on a live log after its latest record: within its levels, over its
// warning level, or with its alarm open.
struct RuleStanding {
    enum class Level { Normal, Warning, Limit };

    std::string rule;  // UTF-8
    Level level = Level::Normal;
    double value = 0.0;      // the rule's value, dB
    double limit = 0.0;      // the level it is over: the limit, or the warning level
    std::int64_t since = 0;  // seconds since 1970 the alarm opened or the warning began
};

// "normal", "warning", "open".
inline const char* StandingName(RuleStanding::Level level)
{
    switch (level) {
        case RuleStanding::Level::Warning:
            return "warning";
        case RuleStanding::Level::Limit:
            return "open";
        case RuleStanding::Level::Normal:
            break;
    }
    return "normal";
}

}  // namespace quorvant
