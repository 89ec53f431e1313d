#pragma once

#include <ctime>
#include <string>

namespace quorvant {

// "Wed, 05 Mar 2025 14:30:15 +0100": a date as the device writes it. The device's clock keeps
// local standard time all year (no daylight-saving hour), which is how the program reads the
// device's dates, so the text names `when` exactly in every zone and season. The zone token is
// the standard offset; the names are English whatever the process locale.
std::string DeviceDateText(std::time_t when);

}  // namespace quorvant
