#pragma once

#include <ctime>
#include <string_view>

namespace quorvant {

// The device's date texts: "12 Mar 2008" (microphone calibration) or, with time,
// "Wed, 05 Mar 2008 14:30:15 +0100" (field calibration; the zone is ignored). A text that
// begins with "-" means no date and gives 0. The result is local time with daylight saving
// not in force. Malformed texts never read outside the text; unreadable fields count as 0.
std::time_t ParseDeviceDate(std::string_view text, bool withTime);

}  // namespace quorvant
