#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

// Clock and date text of an absolute time in local time for reports and the main view, by
// guideline id: Swedish month names for 1 and 3, German short ones for 4 (24-hour clock), English
// short months with a 12-hour clock and "am"/"pm" for any other. "<ERROR>" when the time has no
// local form.
std::string FormatLogDateTimeText(std::int64_t absoluteTime, bool withDate, bool withTime,
                                  int style);

// "125s", or "15m" when the seconds are whole minutes.
std::string FormatShortDuration(std::uint32_t seconds);

}  // namespace quorvant
