/*
 * Draws the label and value lines, boxes and closing lines of a printed report, using fonts and
 * line heights fixed at construction. The caller passes y from call to call: a method takes the
 * top of a line, and the line-drawing ones return where to go on or, for `SmallLines`, where the
 * last line stands. Nothing here stops at the bottom of the area, so the height has to be reckoned
 * beforehand. The painter is held by reference and must outlive the canvas.
 */
#include "report/ReportCanvas.h"

#include <QFontMetrics>
#include <QPainter>

#include "report/ReportTexts.h"
#include "report/WrappedText.h"

namespace quorvant {

namespace {

// The dotted lines a place, date or signature is written on by hand.
constexpr int kDotCount = 126;

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

ReportCanvas::ReportCanvas(QPainter& painter, const PixelRect& area, const FontScale& scale,
                           const char* valueColumnText)
    : m_painter(painter),
      m_area(area),
      m_headingFont(ReportFont(10, true, scale)),
      m_largeValue(ReportFont(10, false, scale)),
      m_smallLabel(ReportFont(8, true, scale)),
      m_smallValue(ReportFont(8, false, scale))
{
    const QFontMetrics large(m_headingFont);
    const QFontMetrics small(m_smallLabel);
    m_l10 = large.height();
    m_l8 = small.height();
    m_w8 = small.horizontalAdvance(QLatin1Char('M'));
    // One offset, measured in the 8-point face, places the values of 10-point lines too, so the
    // chosen text must leave room for those labels.
    m_valueOffset = small.horizontalAdvance(QString::fromUtf8(valueColumnText));
}

void ReportCanvas::DrawAt(int x, int y, const QString& text, const QFont& font)
{
    // Font and pen stay set on the painter afterwards; each text drawn here sets its own.
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    // Qt places text by its baseline, so the ascent is added to make y the top of the line.
    m_painter.drawText(x, y + QFontMetrics(font).ascent(), text);
}

void ReportCanvas::Heading(int x, int y, const std::string& text)
{
    DrawAt(x, y, Utf8(text), m_headingFont);
}

// Drawing and the extra-line counts both wrap through here, so a box sized by the counts matches
// the lines drawn, provided x, value and `right` are the same.
QStringList ReportCanvas::ValueLines(int x, const std::string& value, int right,
                                     const QFont& font) const
{
    // A label wider than its column still leaves the value a few letters a line.
    const int room = std::max(right - (x + m_valueOffset), 4 * m_w8);
    // With x 10, offset 80, `right` 100 and an M 8 pixels wide, the room is max(10, 32) = 32, so
    // such a value may pass `right`.
    return WrappedLines(Utf8(value), font, room);
}

int ReportCanvas::DrawLine(int x, int y, const std::string& label, const std::string& value,
                           int right, const QFont& labelFont, const QFont& valueFont)
{
    DrawAt(x, y, Utf8(label), labelFont);
    // Wrapped lines step by the label's height, not the value's, which keeps 8-point lines exactly
    // `m_l8` apart; `SmallLines` relies on that.
    const int step = QFontMetrics(labelFont).height();
    for (const QString& line : ValueLines(x, value, right, valueFont)) {
        DrawAt(x + m_valueOffset, y, line, valueFont);
        y += step;
    }
    return y;
}

int ReportCanvas::ExtraLargeLines(int x, const std::string& value, int right) const
{
    return static_cast<int>(ValueLines(x, value, right, m_largeValue).size()) - 1;
}

int ReportCanvas::ExtraSmallLines(int x, const std::string& value, int right) const
{
    return static_cast<int>(ValueLines(x, value, right, m_smallValue).size()) - 1;
}

int ReportCanvas::LargeLine(int x, int y, const std::string& label, const std::string& value,
                            int right)
{
    return DrawLine(x, y, label, value, right, m_headingFont, m_largeValue);
}

int ReportCanvas::SmallLine(int x, int y, const std::string& label, const std::string& value,
                            int right)
{
    return DrawLine(x, y, label, value, right, m_smallLabel, m_smallValue);
}

int ReportCanvas::SmallLines(int x, int y, const std::vector<LabelValue>& lines, int right)
{
    int last = y;
    for (const LabelValue& line : lines) {
        y = SmallLine(x, y, line.label, line.value, right);
        // Steps back from the next free line to the last one drawn: from y 100 with `m_l8` 12, a
        // value of two lines returns 124, and the last line is at 112.
        last = y - m_l8;
    }
    return last;
}

int ReportCanvas::StatementColumn(int x, int y, std::vector<LabelValue> lines,
                                  const char* addressLabel, const char (*address)[128],
                                  bool compact, const ClosingWords& words)
{
    if (!compact) {
        // `address` must point to four fields; `lines` is a copy, so the caller's list does not
        // grow.
        for (int line = 0; line < 4; ++line) {
            lines.push_back({line == 0 ? addressLabel : "", StoredText(address[line])});
        }
    }
    const int last = SmallLines(x, y, lines, m_area.right);
    // `last` is the top of the last line, hence one line more; with no lines it is still y, and
    // adding would leave a gap.
    return ClosingLines(x, lines.empty() ? y : last + m_l8, words);
}

void ReportCanvas::SmallText(int x, int y, const std::string& text, bool bold)
{
    DrawAt(x, y, Utf8(text), bold ? m_smallLabel : m_smallValue);
}

int ReportCanvas::SmallWidth(const std::string& text, bool bold) const
{
    return QFontMetrics(bold ? m_smallLabel : m_smallValue).horizontalAdvance(Utf8(text));
}

void ReportCanvas::LeftBox(int top, int bottom)
{
    DrawFramedBox(m_painter, {m_area.left, top, LeftBoxRight(), bottom}, Qt::white, 3);
}

QString ReportCanvas::FitDots(const QString& text, int x, bool dropFromFront) const
{
    const QFontMetrics metrics(m_smallValue);
    QString fitted = text;
    // Measured again after each dropped character, since widths vary by glyph; the text ends left
    // of the area's edge or becomes empty.
    while (!fitted.isEmpty() && x + metrics.horizontalAdvance(fitted) >= m_area.right) {
        fitted = dropFromFront ? fitted.mid(1) : fitted.left(fitted.size() - 1);
    }
    return fitted;
}

int ReportCanvas::ClosingLines(int x, int y, const ClosingWords& words)
{
    const QString dots(kDotCount, QLatin1Char('.'));
    const int valueX = x + m_valueOffset;
    QString placeAndDate;
    if (!words.place.empty()) {
        placeAndDate = Utf8(words.place) + QStringLiteral(",  ") + Utf8(words.today);
        y += m_l8;
    } else {
        // The date stays whole; the dots before it give way.
        placeAndDate = FitDots(dots + QStringLiteral("  ") + Utf8(words.today), valueX, true);
        y += 2 * m_l8;
    }
    DrawAt(x, y, QString::fromUtf8(words.placeAndDateLabel), m_smallLabel);
    const QStringList lines =
        WrappedLines(placeAndDate, m_smallValue, std::max(m_area.right - valueX, 4 * m_w8));
    for (const QString& line : lines) {
        DrawAt(valueX, y, line, m_smallValue);
        y += m_l8;
    }
    // With `m_l8` 12, y 100 and a place that fits one line, the date is drawn at 112, y becomes
    // 124, the signature goes to 148 and 160 is returned. Without a place, a one-line date starts
    // at 124 and the rest moves down by 12.
    y += 2 * m_l8;
    DrawAt(x, y, QString::fromUtf8(words.signatureLabel), m_smallLabel);
    DrawAt(valueX, y, FitDots(dots, valueX, false), m_smallValue);
    return y + m_l8;
}

}  // namespace quorvant
