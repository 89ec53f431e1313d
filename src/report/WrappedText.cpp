/*
 * Lets Qt's text layout choose the line breaks and copies each line's characters out of the
 * original string by position and length.
 */
#include "report/WrappedText.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace quorvant {

QStringList WrappedLines(const QString& text, const QFont& font, int width)
{
    if (text.isEmpty()) {
        return {QString()};
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of zero or less is laid out as 1.
        line.setLineWidth(std::max(1, width));
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

}  // namespace quorvant
