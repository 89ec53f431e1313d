#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "limits/JsonReader.h"

namespace quorvant::mqtt_fields {

// Reads the members of one decoded JSON object, each with its expected type; the first failure
// is kept as the reason a message is refused ("missing key \"index\"", "\"time\" is not ...").
class FieldReader {
public:
    FieldReader(const JsonValue& object, std::string messageName)
        : m_object(object), m_name(std::move(messageName))
    {
    }

    bool Text(std::string_view key, std::string* out);
    bool Flag(std::string_view key, bool* out);
    // A whole number in [0, max].
    bool Count(std::string_view key, std::uint64_t max, std::uint64_t* out);
    // A number, or null (read as NaN: a value the sender could not print as a number).
    bool Number(std::string_view key, double* out);
    // An object member that may be null; null gives nullptr with success.
    bool OptionalObject(std::string_view key, const JsonValue** out);
    bool Array(std::string_view key, std::size_t size, const JsonValue** out);
    // Base64 text of exactly `size` bytes (any size when 0).
    bool Bytes(std::string_view key, std::size_t size, std::string* out);

    bool Fail(const std::string& reason);
    const std::string& Reason() const { return m_reason; }

private:
    const JsonValue* Find(std::string_view key);
    bool WrongType(std::string_view key, const char* expected);

    const JsonValue& m_object;
    std::string m_name;
    std::string m_reason;
};

// Parses `json` as one object; on false `why` says what is wrong.
bool ParseObject(const std::string& json, const char* messageName, JsonValue* value,
                 std::string* why);

std::string ToBase64(std::string_view bytes);
// Strict: the standard alphabet with padding, nothing else.
std::optional<std::string> FromBase64(std::string_view text);

// The value as compact JSON text (members in their order, strings escaped).
std::string JsonText(const JsonValue& value);

// A whole number from a JSON number, if it is one within [0, max].
std::optional<std::uint64_t> WholeNumber(const JsonValue& value, std::uint64_t max);

}  // namespace quorvant::mqtt_fields
