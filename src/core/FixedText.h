#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvant {

// Stored records keep their texts in fixed-width, zero-terminated, zero-padded 8-bit fields.
// These helpers never read or write past the field, even when a damaged record carries no
// terminator.

template <std::size_t N>
std::string GetFixedText(const char (&field)[N])
{
    const auto* end = std::find(field, field + N, '\0');
    return std::string(field, end);
}

// Longer texts are cut to N - 1 bytes; the rest of the field is zeroed.
template <std::size_t N>
void SetFixedText(char (&field)[N], std::string_view text)
{
    static_assert(N > 0);
    const std::size_t length = std::min(text.size(), N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), length);
}

// The whole text or nothing, for texts a cut would spoil (a file name, a password): false, with
// the field unchanged, when the text does not fit with its terminator.
template <std::size_t N>
bool SetWholeFixedText(char (&field)[N], std::string_view text)
{
    if (text.size() >= N) {
        return false;
    }
    SetFixedText(field, text);
    return true;
}

template <std::size_t N>
bool IsAllZero(const char (&field)[N])
{
    return std::all_of(field, field + N, [](char c) { return c == '\0'; });
}

// Makes sure a field read from outside ends in a terminator, for code that treats it as a
// C string.
template <std::size_t N>
void TerminateFixedText(char (&field)[N])
{
    field[N - 1] = '\0';
}

}  // namespace quorvant
