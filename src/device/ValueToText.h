#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct variable_list;

namespace quorvant {

// The most a stored value may take, its terminating zero included.
inline constexpr std::size_t kMaxStoredValueBytes = 256;

// Converts an answered value to the form the client stores: INTEGER as signed decimal text,
// OCTET STRING as its raw bytes, OBJECT IDENTIFIER and IpAddress as dotted decimals, Counter,
// Gauge and TimeTicks as unsigned decimal text, Opaque as its bytes but the last; each followed
// by a zero byte. Any other type stores nothing (empty). A longer value is cut to
// kMaxStoredValueBytes, its last byte still the terminating zero, so a long description or
// name is kept as far as it fits instead of losing the whole answer.
std::vector<std::uint8_t> ValueToText(const variable_list& value);

}  // namespace quorvant
