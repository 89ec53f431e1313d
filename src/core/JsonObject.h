#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvant {

// Builds one JSON object, member by member, in the order the members are added.
class JsonObject {
public:
    JsonObject& Add(std::string_view key, std::int64_t value);
    JsonObject& Add(std::string_view key, std::uint32_t value)
    {
        return Add(key, std::int64_t{value});
    }
    JsonObject& Add(std::string_view key, int value) { return Add(key, std::int64_t{value}); }
    JsonObject& Add(std::string_view key, bool value);
    // The shortest text that reads back to the same double, or for a value of a 32-bit float
    // field the same float. JSON has no NaN or infinity: those become null.
    JsonObject& AddDouble(std::string_view key, double value);
    JsonObject& AddFloat(std::string_view key, double value);
    JsonObject& Add(std::string_view key, std::string_view utf8Text);
    // A member whose value is already JSON (an array or object built elsewhere).
    JsonObject& AddRaw(std::string_view key, std::string_view json);

    std::string Text() const { return m_text + "}"; }

    static std::string Quoted(std::string_view utf8Text);
    template <class Value>
    static std::string Number(Value value);

private:
    void Key(std::string_view key);

    std::string m_text = "{";
};

}  // namespace quorvant
