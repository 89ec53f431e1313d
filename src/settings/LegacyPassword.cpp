#include "settings/LegacyPassword.h"

namespace quorvant {

namespace {
// The key only undoes an old obfuscation of the stored record; it protects nothing.
constexpr char kLegacyPasswordKey[18] = {'Q', 'v', '7', '#', 'k', 'T', '2', 'm', '@',
                                         'L', 'r', '9', 'x', 'Z', 0,   0,   0,   0};
}  // namespace

void ApplyLegacyPasswordKey(char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ kLegacyPasswordKey[i % sizeof kLegacyPasswordKey]);
    }
}

}  // namespace quorvant
