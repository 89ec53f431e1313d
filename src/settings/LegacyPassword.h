#pragma once

#include <cstddef>

namespace quorvant {

// Older e-mail records kept the SMTP password in the record itself, scrambled with a fixed
// 18-byte key (14 printable characters and 4 zero bytes). This program only reads that form, to
// move such a password to the secret store; it never writes it.
//
// Combines every byte with the key by exclusive or. The same call scrambles and unscrambles.
void ApplyLegacyPasswordKey(char* bytes, std::size_t size);

}  // namespace quorvant
