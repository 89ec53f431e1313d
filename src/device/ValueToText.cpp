/*
 * Converts a value from an SNMP answer into zero-terminated bytes for storage. Convert picks the
 * form by the value's ASN.1 type, using the small helpers for text, raw bytes and dotted numbers.
 * ValueToText then enforces the size limit, so the helpers need not care about length.
 */
#include "device/ValueToText.h"

// The library demands its configuration header first.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
// clang-format on

#include <string>

namespace quorvant {

namespace {

std::vector<std::uint8_t> TextBytes(const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

std::vector<std::uint8_t> RawBytes(const u_char* data, std::size_t length)
{
    std::vector<std::uint8_t> bytes;
    // Null data still yields the single zero byte, an empty value, unlike the empty vector that
    // stands for no value at all.
    if (data != nullptr) {
        bytes.assign(data, data + length);
    }
    bytes.push_back(0);
    return bytes;
}

std::string DottedComponents(const oid* components, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(components[i]);
    }
    return text;
}

std::string DottedBytes(const u_char* data, std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(data[i]);
    }
    return text;
}

std::vector<std::uint8_t> Convert(const variable_list& value)
{
    // The members of val are pointers sharing one union, so this test serves the integer cases
    // too.
    const bool hasData = value.val.string != nullptr;
    switch (value.type) {
        case ASN_INTEGER:
            return hasData ? TextBytes(std::to_string(*value.val.integer))
                           : std::vector<std::uint8_t>();
        case ASN_OCTET_STR:
            return RawBytes(value.val.string, value.val_len);
        case ASN_OBJECT_ID:
            // val_len counts bytes, not components: with 8-byte components, 80 bytes make 10.
            return TextBytes(DottedComponents(value.val.objid, value.val_len / sizeof(oid)));
        case ASN_IPADDRESS:
            return TextBytes(hasData ? DottedBytes(value.val.string, value.val_len) : "");
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS:
            // These types are 32 bits wide in SNMP but held in a u_long, which may be wider; the
            // cast keeps the low 32 bits.
            return hasData ? TextBytes(std::to_string(static_cast<std::uint32_t>(
                                 *reinterpret_cast<const u_long*>(value.val.integer))))
                           : std::vector<std::uint8_t>();
        case ASN_OPAQUE:
            // The test for zero keeps the unsigned subtraction from wrapping to a huge length.
            return RawBytes(value.val.string, value.val_len > 0 ? value.val_len - 1 : 0);
        default:
            return {};
    }
}

}  // namespace

std::vector<std::uint8_t> ValueToText(const variable_list& value)
{
    std::vector<std::uint8_t> converted = Convert(value);
    if (converted.size() > kMaxStoredValueBytes) {
        // A 300-byte string arrives here as 301 bytes and leaves as 255 of its own plus the zero.
        converted.resize(kMaxStoredValueBytes);
        converted.back() = 0;
    }
    return converted;
}

}  // namespace quorvant
