/*
 * Reads and checks the JSON of messages and converts binary data to and from base64. ParseObject
 * comes first and yields the object; a FieldReader on it then fetches members by key and expected
 * type. Failures inside the reader end in Fail, so a caller can chain reads and ask Reason once at
 * the end. Outputs of the reader are written only on success. The reader keeps a reference to the
 * object, and OptionalObject and Array hand out pointers into it, so the parsed value must outlive
 * both.
 */
#include "mqtt/MessageFields.h"

#include <sodium.h>

#include "core/JsonObject.h"

#include <cmath>
#include <limits>
#include <vector>

namespace quorvant::mqtt_fields {

// Returns false in either case, so that a reader can fail and return in one statement. Only the
// first reason is stored: later failures often follow from the first and would hide it.
bool FieldReader::Fail(const std::string& reason)
{
    if (m_reason.empty()) {
        m_reason = m_name + ": " + reason;
    }
    return false;
}

// Only an absent key fails here. A key that is present with null comes back as a value, and the
// calling reader decides whether null is allowed.
const JsonValue* FieldReader::Find(std::string_view key)
{
    const JsonValue* value = m_object.Member(key);
    if (value == nullptr) {
        Fail("missing key \"" + std::string(key) + "\"");
    }
    return value;
}

bool FieldReader::WrongType(std::string_view key, const char* expected)
{
    return Fail("\"" + std::string(key) + "\" is not " + expected);
}

bool FieldReader::Text(std::string_view key, std::string* out)
{
    const JsonValue* value = Find(key);
    if (value == nullptr) {
        return false;
    }
    if (value->kind != JsonValue::Kind::String) {
        return WrongType(key, "a string");
    }
    *out = value->text;
    return true;
}

bool FieldReader::Flag(std::string_view key, bool* out)
{
    const JsonValue* value = Find(key);
    if (value == nullptr) {
        return false;
    }
    if (value->kind == JsonValue::Kind::Bool) {
        *out = value->boolean;
        return true;
    }
    // 0/1 is accepted where a flag is a stored byte (overload).
    const auto number = WholeNumber(*value, 1);
    // With a maximum of 1, the numbers 2, -1 and 0.5 are refused, and so is a string such as "1".
    if (!number) {
        return WrongType(key, "true, false, 0 or 1");
    }
    *out = *number == 1;
    return true;
}

bool FieldReader::Count(std::string_view key, std::uint64_t max, std::uint64_t* out)
{
    const JsonValue* value = Find(key);
    if (value == nullptr) {
        return false;
    }
    const auto number = WholeNumber(*value, max);
    if (!number) {
        // The temporary string behind c_str() lives until the whole return expression is done, and
        // WrongType has copied the text into the reason by then.
        return WrongType(key, ("a whole number from 0 to " + std::to_string(max)).c_str());
    }
    *out = *number;
    return true;
}

bool FieldReader::Number(std::string_view key, double* out)
{
    const JsonValue* value = Find(key);
    if (value == nullptr) {
        return false;
    }
    // Success with NaN: a caller that needs a real number has to test for it.
    if (value->kind == JsonValue::Kind::Null) {
        *out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (value->kind != JsonValue::Kind::Number) {
        return WrongType(key, "a number");
    }
    *out = value->number;
    return true;
}

// The key itself is still required; only its value may be null.
bool FieldReader::OptionalObject(std::string_view key, const JsonValue** out)
{
    const JsonValue* value = Find(key);
    if (value == nullptr) {
        return false;
    }
    if (value->kind == JsonValue::Kind::Null) {
        *out = nullptr;
        return true;
    }
    if (value->kind != JsonValue::Kind::Object) {
        return WrongType(key, "an object or null");
    }
    *out = value;
    return true;
}

bool FieldReader::Array(std::string_view key, std::size_t size, const JsonValue** out)
{
    const JsonValue* value = Find(key);
    if (value == nullptr) {
        return false;
    }
    if (value->kind != JsonValue::Kind::Array || value->items.size() != size) {
        return WrongType(key, ("an array of " + std::to_string(size) + " values").c_str());
    }
    *out = value;
    return true;
}

bool FieldReader::Bytes(std::string_view key, std::size_t size, std::string* out)
{
    std::string text;
    if (!Text(key, &text)) {
        return false;
    }
    auto bytes = FromBase64(text);
    if (!bytes) {
        return WrongType(key, "base64");
    }
    // A size of 0 switches the length check off, so it can't be used to demand an empty value.
    if (size != 0 && bytes->size() != size) {
        return Fail("\"" + std::string(key) + "\" holds " + std::to_string(bytes->size()) +
                    " bytes, " + std::to_string(size) + " expected");
    }
    *out = std::move(*bytes);
    return true;
}

bool ParseObject(const std::string& json, const char* messageName, JsonValue* value,
                 std::string* why)
{
    std::string error;
    if (!ParseJson(json, *value, error)) {
        *why = std::string(messageName) + ": not JSON (" + error + ")";
        return false;
    }
    if (value->kind != JsonValue::Kind::Object) {
        *why = std::string(messageName) + ": not a JSON object";
        return false;
    }
    return true;
}

std::string ToBase64(std::string_view bytes)
{
    // The length from libsodium counts the terminating zero: 5 bytes need 8 characters, so the
    // capacity is 9 and the text is cut back to 8.
    const std::size_t capacity =
        sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string text(capacity, '\0');
    sodium_bin2base64(text.data(), capacity, reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(capacity - 1);  // the terminating zero
    return text;
}

std::optional<std::string> FromBase64(std::string_view text)
{
    // Four characters decode to at most three bytes. The extra 3 cover a last incomplete group and
    // keep the buffer from being empty when the text is.
    std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // No ignore set is given, so spaces and line breaks are not skipped. Because end is passed,
    // libsodium reports where it stopped instead of failing on trailing characters; the comparison
    // with the end of the text is what refuses those.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
}

// Calls itself for array items and object members, so the depth of recursion follows the nesting
// of the value.
std::string JsonText(const JsonValue& value)
{
    switch (value.kind) {
        case JsonValue::Kind::Null:
            return "null";
        case JsonValue::Kind::Bool:
            return value.boolean ? "true" : "false";
        case JsonValue::Kind::Number:
            return JsonObject::Number(value.number);
        case JsonValue::Kind::String:
            return JsonObject::Quoted(value.text);
        case JsonValue::Kind::Array: {
            std::string text = "[";
            for (const JsonValue& item : value.items) {
                // The text is longer than "[" once an item is in, so the comma is left out before
                // the first only: 1 and 2 give "[1,2]".
                text += (text.size() > 1 ? "," : "") + JsonText(item);
            }
            return text + "]";
        }
        case JsonValue::Kind::Object: {
            JsonObject object;
            for (const auto& [key, member] : value.members) {
                object.AddRaw(key, JsonText(member));
            }
            return object.Text();
        }
    }
    return "null";
}

std::optional<std::uint64_t> WholeNumber(const JsonValue& value, std::uint64_t max)
{
    // Doubles hold whole numbers exactly up to 2^53, far beyond any index or time here.
    constexpr double kExact = 9007199254740992.0;
    // Written as !(x >= 0.0) so that NaN, which fails every ordered comparison, is refused too.
    // The range tests must precede the cast, since converting a double that doesn't fit the
    // integer type is undefined. The 2^53 limit also covers a max so large that it rounds up as a
    // double.
    if (value.kind != JsonValue::Kind::Number || !(value.number >= 0.0) || value.number > kExact ||
        std::floor(value.number) != value.number || value.number > static_cast<double>(max)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(value.number);
}

}  // namespace quorvant::mqtt_fields
