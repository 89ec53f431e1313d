#include "report/CTextExportWriter.h"

#include "core/LineText.h"
#include "core/TextCodec.h"

namespace quorvant {

namespace {

constexpr std::size_t kStarCount = 69;
constexpr std::size_t kLabelWidth = 25;

// Characters of UTF-8 text as they will count in Windows-1252: one per code point.
std::size_t CodePointCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

}  // namespace

void CTextExportWriter::StarLine()
{
    Line(std::string(kStarCount, '*'));
}

void CTextExportWriter::EmptyLine()
{
    WriteBytes(kLineEnd);
}

void CTextExportWriter::EmptyLines(int count)
{
    for (int i = 0; i < count; ++i) {
        EmptyLine();
    }
}

void CTextExportWriter::Line(std::string_view text)
{
    m_line = Utf8ToCp1252(text);
    m_line.append(kLineEnd);
    WriteBytes(m_line);
}

void CTextExportWriter::LabelLine(std::string_view label, std::string_view value)
{
    std::string text(label);
    if (m_tab) {
        text.push_back('\t');
    } else {
        const std::size_t length = CodePointCount(label);
        if (length < kLabelWidth) {
            text.append(kLabelWidth - length, ' ');
        }
    }
    // The value is a text of the log (an event, a place) or a number: never a line of its own.
    text.append(OneLineText(value));
    Line(text);
}

void CTextExportWriter::TextBlock(std::string_view text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            Line(text.substr(start));
            return;
        }
        Line(text.substr(start, end - start));
        // A CR LF pair is one line end.
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        if (start == text.size()) {
            return;
        }
    }
}

}  // namespace quorvant
