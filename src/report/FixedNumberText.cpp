#include "report/FixedNumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quorvant {

namespace {

// Beyond this the scaled value no longer fits the integer path comfortably.
constexpr double kFastPathLimit = 1e15;

bool IsExactlyFloat(double value)
{
    return static_cast<double>(static_cast<float>(value)) == value;
}

void AppendGeneral(std::string& out, double value, int precision)
{
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    out.append(text, static_cast<std::size_t>(result.ptr - text));
}

// Room for the common form: a sign, the digits of an integer below 2^64, the point and a digit.
constexpr std::size_t kCommonRoom = 24;
// The widest cell padded in place; a wider one is padded with PadTo.
constexpr std::size_t kPaddedRoom = 32;

// Writes the common form of `value` at `at`, which has kCommonRoom characters: one past its last
// character, or nullptr when the value needs the general conversion.
char* PutCommonFixed(char* at, double value, int precision)
{
    const double scale = precision == 1 ? 10.0 : 1.0;
    const double magnitude = std::fabs(value);
    // A float has 24 significant bits; times ten it needs at most 28, so the product is exact
    // and rounding it to an integer (half to even) is what printf does with the exact value.
    if ((precision != 0 && precision != 1) || !IsExactlyFloat(value) ||
        !(magnitude * scale < kFastPathLimit)) {
        return nullptr;
    }
    // Rounded to an integer as nearbyint rounds it, without the library call: below 2^52, adding
    // 2^52 leaves no fraction bits, so the sum is rounded in the current mode and the difference
    // is exact.
    constexpr double kNoFraction = 0x1p52;
    static_assert(kFastPathLimit < kNoFraction);
    const auto scaled = static_cast<std::uint64_t>((magnitude * scale + kNoFraction) - kNoFraction);
    if (std::signbit(value)) {
        *at++ = '-';
    }
    if (precision == 0) {
        return std::to_chars(at, at + 20, scaled).ptr;
    }
    at = std::to_chars(at, at + 20, scaled / 10).ptr;
    *at++ = '.';
    *at++ = static_cast<char>('0' + scaled % 10);
    return at;
}

}  // namespace

// A number is a handful of characters written millions of times: it is formed in place and
// appended by count, once, since each append of a few characters costs a library call.
void AppendFixed(std::string& out, double value, int precision)
{
    char text[kCommonRoom];
    if (const char* end = PutCommonFixed(text, value, precision)) {
        out.append(text, static_cast<std::size_t>(end - text));
        return;
    }
    AppendGeneral(out, value, precision);
}

void AppendFixedCell(std::string& out, double value, int precision, std::size_t width)
{
    char text[kCommonRoom + kPaddedRoom];
    char* end = width <= kPaddedRoom ? PutCommonFixed(text, value, precision) : nullptr;
    if (end == nullptr) {
        const std::size_t cellStart = out.size();
        AppendFixed(out, value, precision);
        PadTo(out, cellStart, width);
        return;
    }
    // Blanks after the number, as many as the widest cell: a fixed count is filled in place.
    std::memset(end, ' ', kPaddedRoom);
    const auto used = static_cast<std::size_t>(end - text);
    out.append(text, std::max(used, width));
}

void PadTo(std::string& out, std::size_t cellStart, std::size_t width)
{
    const std::size_t used = out.size() - cellStart;
    if (used < width) {
        out.append(width - used, ' ');
    }
}

}  // namespace quorvant
