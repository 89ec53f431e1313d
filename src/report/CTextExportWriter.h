#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace quorvant {

// Writes the header lines of a text export: texts are given in UTF-8 and leave as Windows-1252,
// every line ends with CR LF. Label lines pad the label to 25 characters, or follow it with one
// tab in tab-separated exports.
class CTextExportWriter {
public:
    CTextExportWriter(std::ostream& out, bool tabSeparated) : m_out(out), m_tab(tabSeparated) {}

    bool TabSeparated() const { return m_tab; }

    void StarLine();
    void EmptyLine();
    void EmptyLines(int count);
    void Line(std::string_view text);
    void LabelLine(std::string_view label, std::string_view value);
    // Several lines of user text; any line-end convention in, CR LF out.
    void TextBlock(std::string_view text);
    // Bytes already in Windows-1252 (table rows, which are plain ASCII).
    void WriteBytes(std::string_view bytes) { m_out.write(bytes.data(), bytes.size()); }

private:
    std::ostream& m_out;
    bool m_tab;
    std::string m_line;  // reused so a long export does not allocate per line
};

// Ends every line the program writes.
inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace quorvant
