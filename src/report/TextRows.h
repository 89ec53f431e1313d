#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvant {

// Rows of text formed cell by cell where they will stay, then handed on a block at a time: a
// number is written straight into its row, with no string in between, and a week of rows goes
// out in some thousand writes instead of one per row.
class TextRows {
public:
    // Room for `count` more characters after the text: where they go. Commit says how many
    // were written.
    char* Room(std::size_t count)
    {
        if (m_text.size() - m_size < count) {
            Grow(count);
        }
        return m_text.data() + m_size;
    }
    // The text now ends at `end`, in the room Room gave.
    void Commit(const char* end) { m_size = static_cast<std::size_t>(end - m_text.data()); }
    void Append(std::string_view text);
    // Blanks up to `width` characters after `cellStart`; a longer cell is left as it is.
    void PadTo(std::size_t cellStart, std::size_t width);

    std::size_t Size() const { return m_size; }
    std::string_view Text() const { return {m_text.data(), m_size}; }
    void Clear() { m_size = 0; }

private:
    void Grow(std::size_t count);

    std::string m_text;  // its whole length is room; the text is the first m_size characters
    std::size_t m_size = 0;
};

}  // namespace quorvant
