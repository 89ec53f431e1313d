/*
 * Builds JSON text by appending to one string that starts as an open brace. Each adder writes the
 * key through Key, then its value, and returns the object so that calls chain. Text puts the
 * closing brace on a copy, so members can still be added afterwards. Repeated keys are not
 * detected.
 */
#include "core/JsonObject.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorvant {

JsonObject& JsonObject::Add(std::string_view key, std::int64_t value)
{
    Key(key);
    m_text += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value)
{
    Key(key);
    m_text += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::AddDouble(std::string_view key, double value)
{
    Key(key);
    m_text += Number(value);
    return *this;
}

JsonObject& JsonObject::AddFloat(std::string_view key, double value)
{
    Key(key);
    // Narrowing first gives the shortest float text: 0.1f held in a double prints as 0.1, not
    // 0.10000000149011612.
    m_text += Number(static_cast<float>(value));
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view utf8Text)
{
    Key(key);
    m_text += Quoted(utf8Text);
    return *this;
}

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json)
{
    Key(key);
    m_text += json;
    return *this;
}

void JsonObject::Key(std::string_view key)
{
    // Beyond the opening brace there is already a member, so a comma must separate the next.
    if (m_text.size() > 1) {
        m_text += ',';
    }
    m_text += Quoted(key);
    m_text += ':';
}

template <class Value>
std::string JsonObject::Number(Value value)
{
    if (!std::isfinite(value)) {
        return "null";
    }
    char text[64];
    // to_chars ignores the locale, so the decimal mark stays a point; it writes no terminator,
    // hence the end taken from result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The forms other files print with.
template std::string JsonObject::Number<float>(float);
template std::string JsonObject::Number<double>(double);

std::string JsonObject::Quoted(std::string_view utf8Text)
{
    std::string quoted = "\"";
    for (const char c : utf8Text) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    quoted += escaped;
                } else {
                    quoted += c;
                }
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace quorvant
