/*
 * Formats seconds as days, hours, minutes and seconds, leaving out leading units that are zero: 59
 * gives "59s" and 90061 gives "1d01h01m01s".
 */
#include "monitor/ElapsedText.h"

#include <cstdio>

namespace quorvant {

std::string ElapsedText(std::uint32_t seconds)
{
    const unsigned long days = seconds / 86400;
    const unsigned long hours = seconds / 3600 % 24;
    const unsigned long minutes = seconds / 60 % 60;
    const unsigned long secs = seconds % 60;
    char text[48];
    int used = 0;
    if (days > 0) {
        used += std::snprintf(text + used, sizeof text - used, "%lud", days);
    }
    // Once a larger unit is shown, the smaller ones stay even at zero: 86405 gives "1d00h00m05s".
    if (days > 0 || hours > 0) {
        used += std::snprintf(text + used, sizeof text - used, "%02luh", hours);
    }
    if (days > 0 || hours > 0 || minutes > 0) {
        used += std::snprintf(text + used, sizeof text - used, "%02lum", minutes);
    }
    std::snprintf(text + used, sizeof text - used, "%02lus", secs);
    return text;
}

}  // namespace quorvant
