#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

// Month-name styles of dated clock texts.
inline constexpr int kDateStyleSwedish = 3;
inline constexpr int kDateStyleGerman = 4;

// Clock text (UTF-8) of an absolute time in local time: "hh:mm:ss", or with the date first in the
// given style. `roundDown5` snaps the time down to a multiple of five seconds. "<ERROR>" when the
// time has no local form.
std::string FormatLogTime(std::int64_t absoluteTime, bool withDate, bool roundDown5, int dateStyle);

// Duration such as "1d01h01m01s", "01h00m00s", "01m05s" or "05s".
std::string FormatLogDuration(std::uint32_t seconds);

}  // namespace quorvant
