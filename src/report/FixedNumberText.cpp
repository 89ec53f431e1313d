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

// Blanks are written this many at a time, a fixed count the compiler fills in place.
constexpr std::size_t kBlankRun = 32;
static_assert(kFixedTextRoom >= 400 + kBlankRun);

// Writes the common form of `value` at `at`: one past its last character, or nullptr when the
// value needs the general conversion.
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

char* PutFixed(char* at, double value, int precision)
{
    if (char* end = PutCommonFixed(at, value, precision)) {
        return end;
    }
    // Any double in fixed notation with one decimal fits in 400 characters.
    return std::to_chars(at, at + 400, value, std::chars_format::fixed, precision).ptr;
}

char* PutFixedCell(char* at, double value, int precision, std::size_t width)
{
    char* const numberEnd = PutFixed(at, value, precision);
    char* const cellEnd = at + width;
    // Blanks a fixed run at a time, each filled in place; what goes past the cell is room, not
    // text.
    for (char* blank = numberEnd; blank < cellEnd; blank += kBlankRun) {
        std::memset(blank, ' ', kBlankRun);
    }
    return std::max(numberEnd, cellEnd);
}

// A number is a handful of characters written millions of times: it is formed in place and
// appended by count, once, since each append of a few characters costs a library call.
void AppendFixed(std::string& out, double value, int precision)
{
    char text[kFixedTextRoom];
    out.append(text, static_cast<std::size_t>(PutFixed(text, value, precision) - text));
}

void PadTo(std::string& out, std::size_t cellStart, std::size_t width)
{
    const std::size_t used = out.size() - cellStart;
    if (used < width) {
        out.append(width - used, ' ');
    }
}

}  // namespace quorvant
