/*
 * Checks the conversion of dotted object identifiers between text and numbers, and their order and
 * prefix rules.
 */
#include <gtest/gtest.h>

#include "device/OidText.h"

namespace quorvant {
namespace {

TEST(OidText, ParsesNumericOidsWithOrWithoutLeadingDot)
{
    OidComponents oid;
    ASSERT_TRUE(ParseOidText(".1.3.6.1.4.1.41873.1.1.1.1.0", oid));
    EXPECT_EQ(FormatOidText(oid, false), "1.3.6.1.4.1.41873.1.1.1.1.0");
    ASSERT_TRUE(ParseOidText("1.3.6", oid));
    EXPECT_EQ(FormatOidText(oid, true), ".1.3.6");
}

TEST(OidText, RefusesMalformedText)
{
    // A value no text below would give, so the check after the loop shows that a refused text
    // leaves the output untouched.
    OidComponents oid = {9};
    // 4294967296 is 2^32, one more than a 32-bit component can hold.
    for (const char* text : {"", ".", "1..3", "1.3.", "1.x.3", "1.-3", "1.4294967296", "sysName"}) {
        EXPECT_FALSE(ParseOidText(text, oid)) << text;
    }
    EXPECT_EQ(oid, OidComponents{9});
    std::string tooLong = "1";
    // One component to start with and kMaxOidComponents more make one too many.
    for (std::size_t i = 0; i < kMaxOidComponents; ++i) {
        tooLong += ".1";
    }
    EXPECT_FALSE(ParseOidText(tooLong, oid));
}

TEST(OidText, OrderAndPrefix)
{
    const OidComponents root = {1, 3, 6, 1};
    const OidComponents a = {1, 3, 6, 1, 2};
    // 10 sorts after 2 because components compare as numbers; as text it would come first.
    const OidComponents b = {1, 3, 6, 1, 10};
    EXPECT_LT(CompareOids(a, b), 0);
    EXPECT_GT(CompareOids(a, root), 0);
    EXPECT_EQ(CompareOids(a, a), 0);
    EXPECT_TRUE(OidStartsWith(a, root));
    EXPECT_FALSE(OidStartsWith(root, a));
}

}  // namespace
}  // namespace quorvant
