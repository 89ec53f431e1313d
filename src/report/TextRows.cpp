/*
 * Appends and pads text in one buffer that is longer than the text it holds, so adding a cell
 * seldom has to allocate.
 */
#include "report/TextRows.h"

#include <algorithm>
#include <cstring>

namespace quorvant {

void TextRows::Append(std::string_view text)
{
    char* at = Room(text.size());
    std::memcpy(at, text.data(), text.size());
    m_size += text.size();
}

void TextRows::PadTo(std::size_t cellStart, std::size_t width)
{
    const std::size_t used = m_size - cellStart;
    if (used < width) {
        char* at = Room(width - used);
        std::memset(at, ' ', width - used);
        m_size += width - used;
    }
}

void TextRows::Grow(std::size_t count)
{
    // At least doubles: with 100 characters all in use, 5 more give max(200, 105) = 200.
    m_text.resize(std::max(2 * m_text.size(), m_size + count));
}

}  // namespace quorvant
