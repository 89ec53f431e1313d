/*
 * Checks how the device's date texts become Unix times, including texts that are cut short or
 * carry no date.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "device/ParseDeviceDate.h"

namespace quorvant {
namespace {

class DeviceDate : public ::testing::Test {
protected:
    // Fixes the zone so that the expected times don't depend on the machine; tzset makes the C
    // library take up the changed variable.
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};

TEST_F(DeviceDate, DashMeansNoDate)
{
    EXPECT_EQ(ParseDeviceDate("-", false), 0);
    EXPECT_EQ(ParseDeviceDate("- not calibrated", true), 0);
}

TEST_F(DeviceDate, DateFormIsNoonOfThatDay)
{
    // 1205323200 is 12:00 UTC on that day. Month names match in either case, and the full name
    // works as well as the short one.
    EXPECT_EQ(ParseDeviceDate("12 mar 2008", false), 1205323200);
    EXPECT_EQ(ParseDeviceDate("12 MARCH 2008", false), 1205323200);
}

TEST_F(DeviceDate, DateAndTimeFormIgnoresTheZone)
{
    // Both texts give 14:30:15 in the process's own zone, here UTC, whatever offset they end with.
    EXPECT_EQ(ParseDeviceDate("Wed, 05 Mar 2008 14:30:15 +0100", true), 1204727415);
    EXPECT_EQ(ParseDeviceDate("Wed, 05 Mar 2008 14:30:15 -0800", true), 1204727415);
}

TEST_F(DeviceDate, UnknownMonthIsJanuary)
{
    EXPECT_EQ(ParseDeviceDate("12 Foo 2008", false), ParseDeviceDate("12 Jan 2008", false));
}

TEST_F(DeviceDate, TruncatedTextsStayInside)
{
    // None of these may read past the text; whatever they give, they give without a crash.
    for (const char* text : {"", "Wed,", "Wed, 05", "Wed, 05 Mar", "12", "12 ma", ",,,,"}) {
        ParseDeviceDate(text, true);
        ParseDeviceDate(text, false);
    }
    // There is no result to compare; the test fails only by crashing.
    SUCCEED();
}

}  // namespace
}  // namespace quorvant
