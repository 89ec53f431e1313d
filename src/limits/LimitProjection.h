#pragma once

#include <optional>
#include <string>

namespace quorvant {

// When a running block or sliding window will break its limit if the level stays as it is now:
// what the station says before an alarm is due, so that the sound can be turned down in time.
struct LimitProjection {
    double seconds = 0.0;  // from the end of the last record until the value exceeds the limit
    double limit = 0.0;
    double level = 0.0;  // the last record's level, assumed to go on
};

// The lowest value that counts as above `level` (values are judged to 0.01 dB).
double LowestExceeding(double level);

// "LAeq 30 min reaches its limit of 99 dB in 05m34s at the current 102.0 dB".
std::string ProjectionText(const std::string& rule, const LimitProjection& projection);

}  // namespace quorvant
