/*
 * Filters a text byte by byte into a new string, keeping the order.
 */
#include "core/LineText.h"

#include <algorithm>
#include <iterator>

namespace quorvant {

namespace {

bool IsControl(char c)
{
    // Unsigned, so that bytes from 0x80 up do not compare as negative and get dropped.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
}

}  // namespace

std::string OneLineText(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(line),
                 [](char c) { return !IsControl(c); });
    return line;
}

}  // namespace quorvant
