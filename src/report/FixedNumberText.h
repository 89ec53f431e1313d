#pragma once

#include <cstddef>
#include <string>

namespace quorvant {

// Appends `value` in the form printf gives with "%.0f" or "%.1f" (precision 0 or 1), byte for
// byte: halfway cases round to even on the exact binary value, negative values that round to
// zero keep their sign.
//
// Export tables write millions of these; a float widened to double times ten is exact, so the
// common case needs no general-purpose conversion.
void AppendFixed(std::string& out, double value, int precision);

// What PutFixed needs at `at`, and PutFixedCell besides the cell's width.
inline constexpr std::size_t kFixedTextRoom = 448;
// Writes `value` as AppendFixed appends it, where a row is being formed: one past its last
// character.
char* PutFixed(char* at, double value, int precision);
// PutFixed, then blanks up to `width` characters, as PadTo gives them.
char* PutFixedCell(char* at, double value, int precision, std::size_t width);

// Fills the cell that began at `cellStart` with blanks up to `width` characters; a longer cell
// is left as it is (columns never cut a value).
void PadTo(std::string& out, std::size_t cellStart, std::size_t width);

}  // namespace quorvant
