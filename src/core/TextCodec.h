#pragma once

#include <string>
#include <string_view>

namespace quorvant {

// Windows-1252 is the code page of every stored text (log information, settings records) and of
// every text file the program writes. Inside the program texts are UTF-8.
//
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the
// C1 control characters of the same value and encode back to those bytes, so a stored text
// survives a round trip byte for byte.

// Decodes Windows-1252 bytes to UTF-8. Never fails: every byte has a mapping.
std::string Cp1252ToUtf8(std::string_view bytes);

// Encodes UTF-8 text to Windows-1252. Characters without a Windows-1252 form, and malformed
// UTF-8 sequences, become '?'.
std::string Utf8ToCp1252(std::string_view text);

// True when every character of the UTF-8 `text` has a Windows-1252 form, so that a stored copy
// reads back as typed.
bool FitsCp1252(std::string_view text);

// True for well-formed UTF-8: no stray continuation bytes, no cut, overlong or surrogate
// sequences, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Texts the program itself keeps as UTF-8 (file names, the stop password) but which files and
// records of the Windows program hold in Windows-1252: text that is valid UTF-8 is taken as it
// is, anything else is decoded as Windows-1252.
std::string Utf8OrCp1252ToUtf8(std::string_view bytes);

}  // namespace quorvant
