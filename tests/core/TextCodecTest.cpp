/*
 * Checks the conversions between Windows-1252 bytes and UTF-8 text in both directions, together
 * with the two questions asked beforehand: whether a text fits Windows-1252, and whether bytes are
 * already valid UTF-8. Literal bytes go in and exact bytes are expected back, so the cases hold no
 * state and can run in any order. The last test ties the pieces together: the validity answer
 * decides whether the input is passed through or decoded.
 */
#include "core/TextCodec.h"

#include <gtest/gtest.h>

using quorvant::Cp1252ToUtf8;
using quorvant::FitsCp1252;
using quorvant::Utf8ToCp1252;

TEST(TextCodec, DecodesTheSignsOfReportsAndSwedishLetters)
{
    // A \x escape takes as many hex digits as follow it, so the literals are split where the next
    // character is a digit or a letter from A to F: "\xB0C" would be read as one escape.
    EXPECT_EQ(Cp1252ToUtf8("\xB0"
                           "C \xB1"
                           "1 \xE5\xE4\xF6\xC5\xC4\xD6 \x80"),
              "\u00B0C \u00B11 \u00E5\u00E4\u00F6\u00C5\u00C4\u00D6 \u20AC");
    EXPECT_EQ(Utf8ToCp1252("M\u00E4tning \u00B10,5 dB \u2013 \u201Cslut\u201D"),
              "M\xE4tning \xB1"
              "0,5 dB \x96 \x93slut\x94");
}

TEST(TextCodec, EveryByteSurvivesARoundTrip)
{
    std::string all;
    // Zero is left out. The range includes bytes to which Windows-1252 assigns no character, such
    // as 0x81, and these must come back unchanged too.
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(TextCodec, UnrepresentableAndMalformedInputBecomesQuestionMarks)
{
    EXPECT_EQ(Utf8ToCp1252("\u4E2D"), "?");        // CJK: no Windows-1252 form
    // One character gives one question mark, whatever its byte count, and decoding resumes at the
    // x.
    EXPECT_EQ(Utf8ToCp1252("\U0001F600x"), "?x");  // 4-byte sequence
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");        // truncated sequence at the end
    EXPECT_EQ(Utf8ToCp1252("\xFF"
                           "b"),
              "?b");  // invalid lead byte
}

TEST(TextCodec, FitsWhereEveryCharacterHasAWindows1252Form)
{
    const struct {
        const char* text;
        bool fits;
    } cases[] = {
        {"", true},
        {"M\u00e4tning \u00e5\u00e4\u00f6 Stra\u00dfe \u20ac \u201cquoted\u201d", true},
        {"\u591c", false},                          // CJK
        {"\u0391\u03b8\u03ae\u03bd\u03b1", false},  // Greek
        {"caf\u00e9 \U0001F600", false},
        {"M\xE4tning", false},  // Windows-1252 bytes are not UTF-8 text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitsCp1252(c.text), c.fits) << c.text;
    }
}

TEST(TextCodec, Utf8IsTakenAsItIsAndAnythingElseAsWindows1252)
{
    const struct {
        const char* bytes;
        bool utf8;
    } cases[] = {
        {"plain", true},
        {"M\u00e4tning Stra\u00dfe \u6e2c\u5b9a \U0001F600", true},
        {"M\xE4tning", false},        // Windows-1252
        {"a\xC3", false},             // cut sequence
        {"\xC0\xAF", false},          // overlong "/"
        {"\xE0\x80\xAF", false},      // overlong "/" in three bytes
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\x80", false},              // stray continuation byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(quorvant::IsValidUtf8(c.bytes), c.utf8);
        // The choice is made for the string as a whole: one cut sequence, as in "a\xC3", makes the
        // entire input Windows-1252, and that byte becomes U+00C3.
        EXPECT_EQ(quorvant::Utf8OrCp1252ToUtf8(c.bytes),
                  c.utf8 ? std::string(c.bytes) : Cp1252ToUtf8(c.bytes));
    }
}
