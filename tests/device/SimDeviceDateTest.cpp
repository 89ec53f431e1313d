// The simulator's dates read back by the program's own parser name the same instant, in every
// zone and on both sides of a daylight-saving change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ScopedTimeZone.h"
#include "SimDeviceDate.h"
#include "device/ParseDeviceDate.h"

namespace quorvant {
namespace {

TEST(SimDeviceDate, ReadsBackToTheSameInstantInEveryZoneAndSeason)
{
    const std::time_t instants[] = {
        1766145600,  // 2025-12-19 12:00 UTC, winter in the north
        1751371815,  // 2025-07-01 12:10:15 UTC, summer in the north
        1743296400,  // 2025-03-30 01:00 UTC, the hour Europe moves its clocks forward
        1761440399,  // 2025-10-26 00:59:59 UTC, the last second before Europe moves back
        1761440400,  // 2025-10-26 01:00 UTC, after it
    };
    for (const char* zone :
         {"UTC", "Europe/Stockholm", "America/New_York", "Asia/Kolkata", "Australia/Sydney"}) {
        const test::ScopedTimeZone scope(zone);
        for (const std::time_t when : instants) {
            const std::string text = DeviceDateText(when);
            EXPECT_EQ(ParseDeviceDate(text, true), when) << zone << ": " << text;
        }
    }
}

TEST(SimDeviceDate, WritesLocalStandardTimeWithItsOffset)
{
    const test::ScopedTimeZone scope("Europe/Stockholm");
    EXPECT_EQ(DeviceDateText(1766145600), "Fri, 19 Dec 2025 13:00:00 +0100");
    EXPECT_EQ(DeviceDateText(1751371815), "Tue, 01 Jul 2025 13:10:15 +0100");
    const test::ScopedTimeZone west("America/New_York");
    EXPECT_EQ(DeviceDateText(1766145600), "Fri, 19 Dec 2025 07:00:00 -0500");
}

}  // namespace
}  // namespace quorvant
