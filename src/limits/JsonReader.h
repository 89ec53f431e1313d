#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvant {

// A JSON value as the profile reader needs it: every value knows the line it starts on, so a
// message about a field can name where the user has to look. Objects keep their members in file
// order and refuse a key given twice.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind = Kind::Null;
    int line = 0;
    bool boolean = false;
    double number = 0.0;
    std::string text;  // UTF-8
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    const JsonValue* Member(std::string_view key) const;
};

// Parses `text` (UTF-8). `//` comments to the end of a line are allowed outside strings, so that
// a hand-written file can say where its numbers come from. On false `error` says what is wrong
// and on which line ("line 3: ...").
bool ParseJson(std::string_view text, JsonValue& value, std::string& error);

}  // namespace quorvant
