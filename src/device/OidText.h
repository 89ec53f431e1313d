#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvant {

// Object identifiers as the manager library wants them: numeric components only. No MIB files
// are loaded, so names are never resolved.
using OidComponents = std::vector<unsigned long>;

inline constexpr std::size_t kMaxOidComponents = 128;

// Parses ".1.3.6.1" or "1.3.6.1". Fails on empty text, empty or non-numeric components,
// components above 2^32-1 and more than kMaxOidComponents components.
bool ParseOidText(std::string_view text, OidComponents& oid);

// "1.3.6.1" (or ".1.3.6.1" with the leading dot).
std::string FormatOidText(const OidComponents& oid, bool leadingDot);

bool OidStartsWith(const OidComponents& oid, const OidComponents& prefix);

// Lexicographic order of SNMP: negative, zero or positive.
int CompareOids(const OidComponents& a, const OidComponents& b);

}  // namespace quorvant
