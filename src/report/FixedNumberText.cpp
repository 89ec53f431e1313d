#include "report/FixedNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace quorvant {

namespace {

// Beyond this the scaled value no longer fits the integer path comfortably.
constexpr double kFastPathLimit = 1e15;

bool IsExactlyFloat(double value)
{
    return static_cast<double>(static_cast<float>(value)) == value;
}

void AppendUnsigned(std::string& out, std::uint64_t number)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, result.ptr);
}

void AppendGeneral(std::string& out, double value, int precision)
{
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    out.append(text, result.ptr);
}

}  // namespace

void AppendFixed(std::string& out, double value, int precision)
{
    const double scale = precision == 1 ? 10.0 : 1.0;
    const double magnitude = std::fabs(value);
    // A float has 24 significant bits; times ten it needs at most 28, so the product is exact
    // and rounding it to an integer (half to even) is what printf does with the exact value.
    if ((precision != 0 && precision != 1) || !IsExactlyFloat(value) ||
        !(magnitude * scale < kFastPathLimit)) {
        AppendGeneral(out, value, precision);
        return;
    }
    const auto scaled = static_cast<std::uint64_t>(std::nearbyint(magnitude * scale));
    if (std::signbit(value)) {
        out.push_back('-');
    }
    if (precision == 0) {
        AppendUnsigned(out, scaled);
        return;
    }
    AppendUnsigned(out, scaled / 10);
    out.push_back('.');
    out.push_back(static_cast<char>('0' + scaled % 10));
}

void PadTo(std::string& out, std::size_t cellStart, std::size_t width)
{
    const std::size_t used = out.size() - cellStart;
    if (used < width) {
        out.append(width - used, ' ');
    }
}

}  // namespace quorvant
