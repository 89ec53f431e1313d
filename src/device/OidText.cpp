/*
 * Converts object identifiers between dotted text and numeric components, and compares them by
 * component.
 */
#include "device/OidText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace quorvant {

bool ParseOidText(std::string_view text, OidComponents& oid)
{
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
    }
    OidComponents parsed;
    while (!text.empty()) {
        // Without a further dot, find gives npos, which the minimum turns into the text's end, so
        // the last component needs no special case.
        const std::size_t end = std::min(text.find('.'), text.size());
        const std::string_view part = text.substr(0, end);
        unsigned long long value = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The pointer check rejects a part such as "6x", where from_chars stops early without an
        // error.
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size() ||
            value > UINT32_MAX || parsed.size() == kMaxOidComponents) {
            return false;
        }
        parsed.push_back(static_cast<unsigned long>(value));
        // A trailing dot leaves an empty last component, which is malformed.
        if (end == text.size()) {
            break;
        }
        text.remove_prefix(end + 1);
        if (text.empty()) {
            return false;
        }
    }
    if (parsed.empty()) {
        return false;
    }
    // Assigned only after the whole text has parsed, so a failure leaves the caller's value as it
    // was.
    oid = std::move(parsed);
    return true;
}

std::string FormatOidText(const OidComponents& oid, bool leadingDot)
{
    std::string text;
    for (std::size_t i = 0; i < oid.size(); ++i) {
        if (i > 0 || leadingDot) {
            text += '.';
        }
        text += std::to_string(oid[i]);
    }
    return text;
}

bool OidStartsWith(const OidComponents& oid, const OidComponents& prefix)
{
    // The size test must come first, since std::equal reads as many components from oid as prefix
    // holds.
    return oid.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

int CompareOids(const OidComponents& a, const OidComponents& b)
{
    const auto order =
        std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    // Components compare as numbers and a prefix sorts first: 1.3.9 comes before 1.3.10, and 1.3
    // before 1.3.6.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace quorvant
