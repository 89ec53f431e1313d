/*
 * Converts text between Windows-1252 and UTF-8 and checks UTF-8 for well-formedness. Both
 * directions go one character at a time through a code point and share one table for the bytes
 * 0x80..0x9F, which is what makes them inverse to each other. The decoder used for encoding is
 * lenient and turns bad input into a replacement character, while IsValidUtf8 is strict and has
 * its own rules. The functions keep no state between calls.
 */
#include "core/TextCodec.h"

#include <array>
#include <cstdint>

namespace quorvant {
namespace {

// Code points of the bytes 0x80..0x9F; the undefined ones map to the C1 control of equal value.
constexpr std::array<char32_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

char32_t DecodeByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControlRange[byte - 0x80];
    }
    // Outside the table's range the byte value is the code point itself, e.g. 0xE9 is U+00E9.
    return byte;
}

// Three bytes are the longest form needed, since the code points come from DecodeByte and the
// table's largest is 0x2122. For example 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char EncodeCodePoint(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<char>(cp);
    }
    // Searches the decoding table backwards, so both directions stay in step when it is edited:
    // U+20AC sits at index 0 and gives the byte 0x80.
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] == cp) {
            return static_cast<char>(0x80 + i);
        }
    }
    // U+FFFD from NextCodePoint is in neither range nor table, so malformed input ends here too.
    return '?';
}

// Reads one UTF-8 sequence at `pos`, advancing it; returns U+FFFD for a malformed sequence.
char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    // The caller must make sure that `pos` is inside the text. At least this byte is consumed, so
    // a loop over the text ends even on bad input.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        // The byte that does not fit is not consumed; the next call starts with it. C3 followed by
        // 'A' therefore gives U+FFFD and then 'A'.
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    return cp;
}

// Length of the sequence a lead byte opens, 0 for a byte that cannot lead one.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only open overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The range the second byte must lie in; it rules out overlong forms, surrogates and code points
// above U+10FFFF.
bool SecondByteFits(unsigned char lead, unsigned char second)
{
    // Examples of what is refused: E0 80 (overlong), ED A0 (the surrogate U+D800 onwards) and F4
    // 90 (U+110000 onwards).
    switch (lead) {
        case 0xE0:
            return second >= 0xA0 && second <= 0xBF;
        case 0xED:
            return second >= 0x80 && second <= 0x9F;
        case 0xF0:
            return second >= 0x90 && second <= 0xBF;
        case 0xF4:
            return second >= 0x80 && second <= 0x8F;
        default:
            return (second & 0xC0) == 0x80;
    }
}

}  // namespace

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = SequenceLength(lead);
        // Must come before the second byte is looked at, as a sequence cut off at the end would be
        // read past the text.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        if (length > 1 && !SecondByteFits(lead, static_cast<unsigned char>(text[i + 1]))) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

bool FitsCp1252(std::string_view text)
{
    // A character without a byte form comes back as '?' and so differs from the original, whereas
    // a '?' that was typed compares equal.
    return IsValidUtf8(text) && Cp1252ToUtf8(Utf8ToCp1252(text)) == text;
}

std::string Utf8OrCp1252ToUtf8(std::string_view bytes)
{
    // A lone E9 is not valid UTF-8 and becomes C3 A9; the bytes C3 A9 are valid and stay as they
    // are.
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Only an estimate: ASCII needs one byte and 0xA0..0xFF two, but some table entries need
    // three, and the string then grows.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        AppendUtf8(out, DecodeByte(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        out.push_back(EncodeCodePoint(NextCodePoint(text, pos)));
    }
    return out;
}

}  // namespace quorvant
