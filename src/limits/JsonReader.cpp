/*
 * Reads a JSON text into a tree of JsonValue by recursive descent. ParseValue looks at the first
 * character and hands over to the parser of that kind, and lists and objects call it again one
 * level deeper. All of them share one position, which moves forward through the text, and a line
 * count for messages. Each returns false on failure, which ends the whole parse; the first message
 * recorded is the one the caller gets. Besides plain JSON, comments from // to the end of the line
 * are accepted.
 */
#include "limits/JsonReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace quorvant {

// Searches in the order of the document, comparing keys exactly. The pointer leads into this
// value's own members, so it holds only as long as they are not changed. Null means the key is
// absent, which differs from a key whose value is the JSON null.
const JsonValue* JsonValue::Member(std::string_view key) const
{
    for (const auto& [name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

namespace {

// Deep enough for any profile, shallow enough that a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 32;

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : m_text(text) {}

    // The error is written only on failure, and the value may then hold the part read so far, so
    // the result has to be checked before the value is used.
    bool Parse(JsonValue& value, std::string& error)
    {
        if (!ParseValue(value, 0)) {
            error = m_error;
            return false;
        }
        SkipSpace();
        // One document is one value: "1 2" parses the 1 and is then refused here. Trailing space
        // and comments have been skipped already.
        if (m_pos != m_text.size()) {
            error = Where() + "text after the end of the document";
            return false;
        }
        return true;
    }

private:
    std::string Where() const { return "line " + std::to_string(m_line) + ": "; }

    // Returns false so that callers can fail in one statement. Only the first message is kept: it
    // comes from the innermost parser, which knows the cause best, and outer ones may call this
    // again without covering it.
    bool Fail(const std::string& what)
    {
        if (m_error.empty()) {
            m_error = Where() + what;
        }
        return false;
    }

    // The one place where lines are counted. That suffices because strings refuse raw line breaks,
    // so a line break can be passed only here.
    void SkipSpace()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
                // Stops at the line break without taking it, so that the next turn of the outer
                // loop counts it.
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') {
                    ++m_pos;
                }
            } else {
                return;
            }
        }
    }

    // The document itself is at depth 0 and each list or object adds one, so a value at depth 32
    // is read and one at 33 refused.
    bool ParseValue(JsonValue& value, int depth)
    {
        if (depth > kMaxDepth) {
            return Fail("nested too deeply");
        }
        SkipSpace();
        // Taken after the space is skipped, so that it names the line the value begins on and not
        // the one the previous token ended on.
        value.line = m_line;
        if (m_pos >= m_text.size()) {
            return Fail("a value is missing at the end of the document");
        }
        const char c = m_text[m_pos];
        if (c == '{') {
            return ParseObject(value, depth);
        }
        if (c == '[') {
            return ParseArray(value, depth);
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            return ParseString(value.text);
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            return ParseNumber(value);
        }
        return ParseWord(value);
    }

    // Moves past the word only on a match, so that the words can be tried in turn from the same
    // position. Near the end of the text substr gives a shorter piece, which does not match.
    bool Takes(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word) {
            return false;
        }
        m_pos += word.size();
        return true;
    }

    // Takes whatever ParseValue did not recognise, so stray characters are reported here, such as
    // the ']' after a trailing comma in a list. ParseValue has made sure that there is a character
    // to show.
    bool ParseWord(JsonValue& value)
    {
        if (Takes("true")) {
            value.kind = JsonValue::Kind::Bool;
            value.boolean = true;
            return true;
        }
        if (Takes("false")) {
            value.kind = JsonValue::Kind::Bool;
            return true;
        }
        if (Takes("null")) {
            value.kind = JsonValue::Kind::Null;
            return true;
        }
        return Fail("unexpected character '" + std::string(1, m_text[m_pos]) + "'");
    }

    // Walks the number by JSON's grammar first and converts it after. This keeps out forms that
    // strtod would accept but JSON does not have, such as "0x10", ".5" or "1.".
    bool ParseNumber(JsonValue& value)
    {
        const std::size_t start = m_pos;
        const auto digits = [&] {
            const std::size_t from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
                ++m_pos;
            }
            // False when not a single digit was there, which is how "-", "1." and "1e" are
            // refused.
            return m_pos > from;
        };
        if (m_text[m_pos] == '-') {
            ++m_pos;
        }
        if (!digits()) {
            return Fail("a number needs digits");
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            if (!digits()) {
                return Fail("a number needs digits after its decimal point");
            }
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) {
                ++m_pos;
            }
            if (!digits()) {
                return Fail("a number needs digits in its exponent");
            }
        }
        // strtod needs a terminating null, which a string_view does not promise, hence the copy.
        const std::string number(m_text.substr(start, m_pos - start));
        // strtod sets errno on a range error but does not clear it on success, so a value left by
        // an earlier call would fail a good number. An overflow such as 1e999 ends in the refusal
        // below.
        errno = 0;
        value.kind = JsonValue::Kind::Number;
        value.number = std::strtod(number.c_str(), nullptr);
        if (errno == ERANGE || !std::isfinite(value.number)) {
            return Fail("the number " + number + " is out of range");
        }
        return true;
    }

    // Reads exactly four digits, the highest first: "00e9" gives 0xE9. The length is checked
    // before the loop, so the loop itself may index freely.
    bool ParseHex4(unsigned& code)
    {
        if (m_pos + 4 > m_text.size()) {
            return Fail("a \\u escape needs four hex digits");
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            code <<= 4;
            if (c >= '0' && c <= '9') {
                code |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return Fail("a \\u escape needs four hex digits");
            }
        }
        return true;
    }

    // Splits the code into groups of six bits behind a lead byte that tells the length: 0xE9
    // becomes C3 A9. It does no checking; ParseEscape hands it neither lone surrogates nor
    // anything above 0x10FFFF.
    static void AppendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Called with the position just past the backslash. Only the u escape leaves the switch; the
    // others append their character and return.
    bool ParseEscape(std::string& out)
    {
        if (m_pos >= m_text.size()) {
            return Fail("a string is not closed");
        }
        const char c = m_text[m_pos++];
        switch (c) {
            case '"':
                out += '"';
                return true;
            case '\\':
                out += '\\';
                return true;
            case '/':
                out += '/';
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return Fail("unknown escape \\" + std::string(1, c) + " in a string");
        }
        unsigned code = 0;
        if (!ParseHex4(code)) {
            return false;
        }
        // Characters above 0xFFFF are written as two escapes, a high surrogate and then a low one,
        // and neither means anything alone.
        if (code >= 0xD800 && code < 0xDC00) {
            unsigned low = 0;
            if (m_text.substr(m_pos, 2) != "\\u" || (m_pos += 2, !ParseHex4(low)) || low < 0xDC00 ||
                low >= 0xE000) {
                return Fail("a \\u escape of a surrogate pair is incomplete");
            }
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code < 0xE000) {
            return Fail("a \\u escape of a surrogate pair is incomplete");
        }
        AppendUtf8(out, code);
        return true;
    }

    bool ParseString(std::string& out)
    {
        ++m_pos;  // the opening quote
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') {
                return true;
            }
            if (c == '\\') {
                if (!ParseEscape(out)) {
                    return false;
                }
            } else if (static_cast<unsigned char>(c) < 0x20) {
                // The cast in the test above matters where char is signed: UTF-8 bytes from 0x80
                // up would be negative and be refused as control characters. As it is, they are
                // copied unchanged.
                return Fail("a string holds a control character (a line break?)");
            } else {
                out += c;
            }
        }
        return Fail("a string is not closed");
    }

    // For a character that has to come next; its absence is an error, unlike in ClosesWith.
    bool Expect(char wanted, const char* what)
    {
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == wanted) {
            ++m_pos;
            return true;
        }
        return Fail(what);
    }

    // Only asks whether the list or object ends here. It must not call Fail: a "no" is normal, and
    // the message would stick and hide a later, real one.
    bool ClosesWith(char close)
    {
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == close) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool ParseArray(JsonValue& value, int depth)
    {
        value.kind = JsonValue::Kind::Array;
        ++m_pos;
        // The empty list is settled before the loop, since the loop demands a value at each turn,
        // also after a comma.
        if (ClosesWith(']')) {
            return true;
        }
        while (true) {
            JsonValue item;
            if (!ParseValue(item, depth + 1)) {
                return false;
            }
            value.items.push_back(std::move(item));
            if (ClosesWith(']')) {
                return true;
            }
            if (!Expect(',', "expected ',' or ']' in a list")) {
                return false;
            }
        }
    }

    bool ParseObject(JsonValue& value, int depth)
    {
        value.kind = JsonValue::Kind::Object;
        ++m_pos;
        if (ClosesWith('}')) {
            return true;
        }
        while (true) {
            // Also reached after a comma, so a trailing comma in an object is refused for want of
            // a key.
            SkipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
                return Fail("expected a quoted key");
            }
            std::string key;
            const int keyLine = m_line;
            if (!ParseString(key)) {
                return false;
            }
            // Refused so that Member, which stops at the first match, cannot hide a second value.
            // The search runs through the keys read so far, so the cost grows with the square of
            // their number.
            if (value.Member(key) != nullptr) {
                m_line = keyLine;
                return Fail("the key \"" + key + "\" is given twice");
            }
            if (!Expect(':', "expected ':' after a key")) {
                return false;
            }
            JsonValue member;
            if (!ParseValue(member, depth + 1)) {
                return false;
            }
            value.members.emplace_back(std::move(key), std::move(member));
            if (ClosesWith('}')) {
                return true;
            }
            if (!Expect(',', "expected ',' or '}' in an object")) {
                return false;
            }
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    std::string m_error;
};

}  // namespace

bool ParseJson(std::string_view text, JsonValue& value, std::string& error)
{
    // The parsers append to items and members, so a value used before has to be emptied: its old
    // keys would otherwise be reported as given twice.
    value = JsonValue{};
    return JsonParser(text).Parse(value, error);
}

}  // namespace quorvant
