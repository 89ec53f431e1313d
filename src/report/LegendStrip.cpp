/*
 * Draws the legend strip of a graph and returns the rectangle left over for the plot. DrawLegend
 * runs the same writing code twice: first without a painter, to count the rows the entries take,
 * then with one, after the strip has grown to hold them. Both passes must therefore advance in
 * exactly the same way, so position changes never depend on the painter. Fonts and their measured
 * sizes are made once per call and shared by reference. The variant supplies label texts, date
 * style and which optional parts appear.
 */
#include "report/LegendStrip.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "leq/CLeqData.h"
#include "leq/LogTimeText.h"
#include "report/ReportPage.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

// Values at or below this mean the log has none.
constexpr double kNoValue = -1000.0;

// EntryLine and RightBlock keep references to this, so it must outlive them.
struct LegendFonts {
    QFont entry;  // 8 pt
    QFont small;  // 5 pt, the right block
    QFont label;  // 9 pt, the graph's own labels, which size the margins
    QFont star;   // 20 pt, the overload marker
};

struct LegendMetrics {
    int labelWidth;  // "100" in the label font
    int clockWidth;  // "23:59:59" in the label font
    QSize labelM;
    QSize entryM;
};

LegendFonts MakeFonts(const FontScale& scale)
{
    // The order must follow the fields of LegendFonts; all four have the same type, so a swap
    // would still compile.
    return {ReportFont(8, true, scale), ReportFont(5, true, scale), ReportFont(9, true, scale),
            ReportFont(20, true, scale)};
}

// The width of an M and the full line height, used as units for gaps, margins and line samples.
QSize LetterM(const QFont& font)
{
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(QLatin1Char('M')), metrics.height()};
}

LegendMetrics Measure(const LegendFonts& fonts)
{
    const QFontMetrics label(fonts.label);
    return {label.horizontalAdvance(QStringLiteral("100")),
            label.horizontalAdvance(QStringLiteral("23:59:59")), LetterM(fonts.label),
            LetterM(fonts.entry)};
}

bool ShowsOctaveRow(const ReportPage& page, const LegendVariant& variant)
{
    // The guideline is tested before its own parameters are read. A log with no band flagged gets
    // no row, so the strip never shows the octave heading alone.
    const LogInfoRecord& info = ReportSource(page);
    if (!variant.octaveRow || !page.log.IsOctave() ||
        info.guideline != kGuidelineBritishIndustrial) {
        return false;
    }
    const auto& flags = info.guidelineParams.britishIndustrial.bandFlags;
    return std::any_of(std::begin(flags), std::end(flags), [](std::uint8_t f) { return f != 0; });
}

// Writes entries left to right along the rows of the strip; an entry that would pass the right
// edge starts the next row, so none is cut. Without a painter it only measures: how many rows
// the entries take.
class EntryLine {
public:
    EntryLine(QPainter* painter, const LegendFonts& fonts, const LegendMetrics& metrics,
              bool printing, int left, int right, int centreY, int rowHeight)
        : m_painter(painter),
          m_fonts(fonts),
          m_metrics(metrics),
          m_printing(printing),
          m_left(left),
          m_right(right),
          m_x(left),
          m_centreY(centreY),
          m_rowHeight(rowHeight)
    {
    }

    void Text(const QString& text, const QColor& colour = Qt::black)
    {
        // Place comes first because it may move to the next row, which changes where DrawText
        // writes.
        Place(TextWidth(text));
        DrawText(text, colour);
    }

    // A named curve: its name, a sample of its line, a gap.
    void Entry(const QString& name, const QColor& colour, int printWidth, int screenWidth)
    {
        // The sample is four M wide on paper and two on screen.
        const int length = (m_printing ? 4 : 2) * m_metrics.entryM.width();
        // Name and sample are placed as one, so a row break can't part them. The gap after them is
        // left out, so an entry may end right at the edge.
        Place(TextWidth(name) + length);
        DrawText(name, Qt::black);
        if (m_painter != nullptr) {
            QPen pen(colour, m_printing ? printWidth : screenWidth);
            // Qt's default square cap would lengthen the line by half its width at both ends,
            // which shows on thick samples.
            pen.setCapStyle(Qt::FlatCap);
            m_painter->setPen(pen);
            m_painter->drawLine(m_x, m_centreY, m_x + length, m_centreY);
        }
        m_x += length + m_metrics.entryM.width();
    }

    // The overload marker: its word and a red asterisk, kept together.
    void OverloadMark(const QString& word)
    {
        const QFontMetrics metrics(m_fonts.star);
        const QString star = QStringLiteral("*");
        Place(TextWidth(word) + metrics.horizontalAdvance(star));
        DrawText(word, Qt::black);
        if (m_painter != nullptr) {
            m_painter->setFont(m_fonts.star);
            m_painter->setPen(QColor(220, 0, 0));
            // The asterisk sits high in its cell; centring the cell centres the glyph on the line.
            m_painter->drawText(QRect(m_x, m_centreY - metrics.height() / 4,
                                      metrics.horizontalAdvance(star) + 1, metrics.height()),
                                Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, star);
        }
        // Outside the painter test, so that measuring moves on as far as drawing does.
        m_x += metrics.horizontalAdvance(star);
    }

    // A block `width` wide drawn by `draw` at its left edge and the row's centre.
    template <typename Draw>
    void Block(int width, Draw draw)
    {
        // The block moves to the next row as a whole; `draw` runs only in the drawing pass.
        Place(width);
        if (m_painter != nullptr) {
            draw(m_x, m_centreY);
        }
        m_x += width;
    }

    void NewRow()
    {
        m_x = m_left;
        m_centreY += m_rowHeight;
        ++m_rows;
    }

    // Makes no row check: a skip may pass the right edge, and the next Place then starts a new
    // row.
    void Skip(int pixels) { m_x += pixels; }
    int Rows() const { return m_rows; }

private:
    int TextWidth(const QString& text) const
    {
        return QFontMetrics(m_fonts.entry).horizontalAdvance(text);
    }

    void Place(int width)
    {
        // An entry already at the left edge stays there even if it is too wide, since a new row
        // would give it no more room. With right = 200 and a width of 60, x = 140 still fits,
        // ending at 200, while x = 141 wraps.
        if (m_x > m_left && m_x + width > m_right) {
            NewRow();
        }
    }

    void DrawText(const QString& text, const QColor& colour)
    {
        const int width = TextWidth(text);
        if (m_painter != nullptr) {
            m_painter->setFont(m_fonts.entry);
            m_painter->setPen(colour);
            const int height = QFontMetrics(m_fonts.entry).height();
            // The rectangle is centred on the row by the font's height, and clipping to it is off,
            // so glyphs reaching past their advance width are not cut.
            m_painter->drawText(QRect(m_x, m_centreY - height / 2, width + 1, height),
                                Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
        }
        m_x += width;
    }

    QPainter* m_painter;
    const LegendFonts& m_fonts;
    const LegendMetrics& m_metrics;
    bool m_printing;
    int m_left;
    int m_right;
    int m_x;
    int m_centreY;
    int m_rowHeight;
    // Starts at 1 because the first row exists before any entry is placed.
    int m_rows = 1;
};

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

void WriteCurveEntries(EntryLine& line, const ReportPage& page, const LegendCurves& curves,
                       const LegendVariant& variant, bool printing)
{
    // These letters fill the curve names: A and F would give LAFmin, LAFmax and LAeq.
    const char* w = WeightingLetters(page.log.Header().weighting);
    const char f = TimeWeightingLetter(page.log.Header());
    // Needs both a variant that shows periods and a log that has them. It also picks the session
    // curve's name below, which needs the word "Session" only beside the rolling and period
    // curves.
    const bool periods = variant.periodEntries && HasPeriods(ReportSource(page));
    // The last two arguments of each entry are the line widths for paper and for screen.
    if (curves.minLevel) {
        line.Entry(Text(FormatText("L%s%cmin", w, f)), QColor(0, 160, 160), 2, 1);
    }
    if (curves.maxLevel) {
        line.Entry(Text(FormatText("L%s%cmax", w, f)), QColor(220, 0, 0), 2, 1);
    }
    if (curves.level) {
        line.Entry(Text(FormatText("L%s%c", w, f)), QColor(255, 0, 255), 3, 2);
    }
    if (periods && curves.rollingLeq) {
        line.Entry(Text(FormatText("Rolling L%seq ", w)), QColor(0, 160, 0), 4, 3);
    }
    if (periods && curves.periodLeq) {
        line.Entry(Text(FormatText("Period L%seq ", w)), QColor(96, 96, 255), 6, 4);
    }
    if (curves.sessionLeq) {
        line.Entry(Text(FormatText(periods ? "Session L%seq " : "L%seq ", w)), QColor(0, 0, 192), 6,
                   4);
    }
    if (curves.zoomedLeq) {
        line.Entry(Text(FormatText("Zoom L%seq ", w)), QColor(0, 128, 192), 6, 4);
    }
    if (curves.peak) {
        line.Entry(QStringLiteral("LCpeak "), QColor(128, 64, 0), 3, 2);
    }
    // Written whichever curves are shown, so the strip has at least this entry.
    line.OverloadMark(printing ? QStringLiteral("OVERLOAD") : QStringLiteral("OVLD"));
}

void WriteOctaveRow(EntryLine& line, const ReportPage& page, bool printing)
{
    // Indexed by band like the flags and OctaveBandColour, so all three must keep the same order.
    static constexpr double kBandHz[kBandCount] = {16,   31.5, 63,   125,  250,  500,
                                                   1000, 2000, 4000, 8000, 16000};
    line.Text(QStringLiteral("Octaves [Hz]  "));
    const auto& flags = ReportSource(page).guidelineParams.britishIndustrial.bandFlags;
    for (int band = 0; band < kBandCount; ++band) {
        if (flags[band] == 0) {
            continue;
        }
        const double hz = kBandHz[band];
        // %g keeps the half in 31.5 and adds no zeros to 63; from 1000 up the value is shortened,
        // so 16000 becomes "16k".
        const std::string label = hz < 1000 ? FormatText("%g", hz) : FormatText("%.0fk", hz / 1000);
        line.Entry(Text(label), OctaveBandColour(band), printing ? 4 : 3, 3);
    }
}

QString ValueOrDashes(double value)
{
    return value <= kNoValue ? QStringLiteral("---") : Text(FormatText("%.1f dB", value));
}

// The two columns of label/value rows in the small face at the strip's right.
class RightBlock {
public:
    RightBlock(const LegendFonts& fonts, const ReportPage& page, const LegendVariant& variant)
        : m_fonts(fonts)
    {
        const LogHeader& header = page.log.Header();
        const char* w = WeightingLetters(header.weighting);
        const char f = TimeWeightingLetter(header);
        const std::size_t count = page.log.RecordCount();
        // The count test also guards count - 1, which would wrap around for an empty log. The last
        // record's sessionLeq stands for the session.
        const double sessionLeq =
            count > 0 ? page.log.BroadbandRecord(count - 1).sessionLeq : kNoValue;
        const double highestLevel = count > 0 ? page.log.HighestMaxLevel() : kNoValue;
        // The variant's labels are format strings: the first must take one string, the second a
        // string and a character. In the MU text the literal is split after the UTF-8 bytes of ±,
        // because the hex escape would otherwise take the d and B of "dB" as further digits.
        m_first = {{Text(FormatText(variant.leqCorrectionLabel, w)),
                    Text(FormatText("%.1f dB", header.leqCorrection))},
                   {Text(FormatText(variant.levelCorrectionLabel, w, f)),
                    Text(FormatText("%.1f dB", header.levelCorrection))},
                   {QStringLiteral("MU:"), Text(FormatText("%.1f \xC2\xB1"
                                                           "dB",
                                                           header.uncertainty))}};
        m_second = {{Text(FormatText("L%seq:", w)), ValueOrDashes(sessionLeq)},
                    {Text(FormatText("L%s%cmax:", w, f)), ValueOrDashes(highestLevel)}};
        double difference = 0.0;
        // An optional third row; without a difference the second column has two.
        if (SensitivityDifference(header, difference)) {
            m_second.push_back(
                {QStringLiteral("Mic sens diff:  "), Text(FormatText("%.2f dB", difference))});
        }
    }

    // The two gaps lie between the columns; there is none at the outer edges.
    int Width() const { return ColumnWidth(m_first) + 2 * Gap() + ColumnWidth(m_second); }
    // Three rows is the most either column holds, so the block keeps its height with or without
    // the third row on the right.
    int Height() const { return 3 * QFontMetrics(m_fonts.small).height(); }

    void Draw(QPainter& painter, int x, int top) const
    {
        painter.setFont(m_fonts.small);
        painter.setPen(Qt::black);
        DrawColumn(painter, m_first, x, top);
        DrawColumn(painter, m_second, x + ColumnWidth(m_first) + 2 * Gap(), top);
    }

private:
    using Rows = std::vector<std::pair<QString, QString>>;

    int Gap() const { return QFontMetrics(m_fonts.small).horizontalAdvance(QLatin1Char('M')); }

    // The widest label sets where all values of the column start, so they line up.
    int LabelWidth(const Rows& rows) const
    {
        const QFontMetrics metrics(m_fonts.small);
        int width = 0;
        for (const auto& row : rows) {
            width = std::max(width, metrics.horizontalAdvance(row.first));
        }
        return width;
    }

    int ColumnWidth(const Rows& rows) const
    {
        const QFontMetrics metrics(m_fonts.small);
        int width = 0;
        for (const auto& row : rows) {
            width = std::max(width, metrics.horizontalAdvance(row.second));
        }
        return LabelWidth(rows) + width;
    }

    void DrawColumn(QPainter& painter, const Rows& rows, int left, int top) const
    {
        const QFontMetrics metrics(m_fonts.small);
        const int labelWidth = LabelWidth(rows);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // This form of drawText takes the baseline, hence the ascent. With a height of 12 and
            // an ascent of 10, the second row's baseline is at top + 22.
            const int y = top + static_cast<int>(row) * metrics.height() + metrics.ascent();
            painter.drawText(left, y, rows[row].first);
            painter.drawText(left + labelWidth, y, rows[row].second);
        }
    }

    const LegendFonts& m_fonts;
    Rows m_first;
    Rows m_second;
};

// Everything the strip names, in its order: the start (on screen), the curves with the overload
// marker, the right block (on screen) and the octave row.
void WriteStrip(EntryLine& line, QPainter& painter, const LegendFonts& fonts,
                const LegendMetrics& m, const ReportPage& page, const LegendCurves& curves,
                const LegendVariant& variant, bool printing, bool octaveRow)
{
    // The start time appears only on screen, and so does the right block further down.
    if (!printing) {
        line.Text(QString::fromUtf8(variant.startedLabel) +
                  Text(FormatLogTime(page.log.Header().startTime, true, true, variant.dateStyle)));
        line.Skip(m.entryM.width());
    }
    WriteCurveEntries(line, page, curves, variant, printing);
    if (!printing) {
        // Blank space between the overload marker and the block. It counts as part of the block's
        // width, so it moves along if the block wraps.
        const int lead = 3 * QFontMetrics(fonts.star).horizontalAdvance(QLatin1Char('*'));
        const RightBlock block(fonts, page, variant);
        // In the measuring pass this lambda is not called, so nothing reaches the painter.
        line.Block(lead + block.Width(), [&](int x, int centreY) {
            block.Draw(painter, x + lead, centreY - block.Height() / 2);
        });
    }
    if (octaveRow) {
        // Starts a row even when the curves have just wrapped, so the octave bands never share one
        // with the curves.
        line.NewRow();
        WriteOctaveRow(line, page, printing);
    }
}

}  // namespace

LegendVariant GenericLegendVariant()
{
    return {"Started: ", kDateStyleEnglish, "L%seq corr:  ", "L%s%c corr:", true, true};
}

LegendVariant SpInfoLegendVariant()
{
    // Both flags are off: this variant has neither an octave row nor the rolling and period
    // entries.
    return {"Startad: ", kDateStyleSwedish, "L%seq korr:  ", "L%s%c korr:", false, false};
}

LegendVariant LegendVariantFor(std::int32_t guideline)
{
    // Any guideline without a variant of its own gets the generic one.
    return guideline == kGuidelineSpInfo ? SpInfoLegendVariant() : GenericLegendVariant();
}

QColor OctaveBandColour(int band)
{
    static const QColor kColours[kBandCount] = {{0, 0, 0},       {128, 64, 0},   {128, 0, 0},
                                                {192, 128, 0},   {0, 128, 0},    {0, 255, 0},
                                                {255, 128, 128}, {255, 192, 0},  {255, 255, 128},
                                                {128, 128, 128}, {224, 224, 224}};
    // A band outside the table gives black instead of reading past its end.
    return band >= 0 && band < kBandCount ? kColours[band] : QColor(Qt::black);
}

// Returns the plot area after the strip and the margins for the graph's labels have been taken off
// `area`.
PixelRect DrawLegend(QPainter& painter, const PixelRect& area, const FontScale& scale,
                     const ReportPage& page, const LegendCurves& curves,
                     const LegendVariant& variant)
{
    const LegendFonts fonts = MakeFonts(scale);
    const LegendMetrics m = Measure(fonts);
    const int mh = m.labelM.height();
    // The margins follow the label font: the left one holds "100", and the bottom one takes the
    // width of a clock text, not its height.
    PixelRect plot{area.left + m.labelM.width() + m.labelWidth + 10, area.top + mh / 2,
                   area.right - mh / 4 - 6, area.bottom - (m.clockWidth + mh + 8)};
    const bool octaveRow = ShowsOctaveRow(page, variant);

    // The strip as it stands with every entry on its rows; more rows where they do not fit.
    const int rows = octaveRow ? 2 : 1;
    PixelRect strip;
    // On paper the strip lies at the foot of the area, on screen at the top of the plot. With mh =
    // 40 the paper strip is 60 high, or 100 with the octave row; the screen strip is 80 or 120.
    if (scale.printing) {
        strip = {area.left, octaveRow ? area.bottom - (5 * mh) / 2 : area.bottom - 2 * mh,
                 plot.right, octaveRow ? area.bottom : area.bottom - mh / 2};
    } else {
        strip = {plot.left, plot.top, plot.right, plot.top + 2 * mh + (octaveRow ? mh : 0)};
    }
    // Taken before the strip grows, so added rows are as high as the first ones.
    const int rowHeight = strip.Height() / rows;
    const int textLeft = strip.left + m.entryM.width() / 2;
    const int textRight = strip.right - m.entryM.width() / 2;
    // Only Rows() is read from this pass, so its centre can be 0; the edges must equal those of
    // the drawing pass.
    EntryLine measure(nullptr, fonts, m, scale.printing, textLeft, textRight, 0, rowHeight);
    WriteStrip(measure, painter, fonts, m, page, curves, variant, scale.printing, octaveRow);
    // Never negative, since the octave row forces a second row. Three rows measured where two were
    // planned, each 50 high, add 50.
    const int extra = (measure.Rows() - rows) * rowHeight;
    if (scale.printing) {
        strip.top -= extra;  // grows upwards: its foot stays at the graph area's foot
        plot.bottom = strip.top - m.clockWidth - mh;
    } else {
        strip.bottom += extra;
        // Reads the strip's height after it has grown, so the plot starts below the last row.
        plot.top += strip.Height() + mh / 2;
    }

    // Save and restore keep the clip, fonts and pens set here from reaching the caller's drawing.
    painter.save();
    DrawFramedBox(painter, strip, Qt::white, scale.printing ? 4 : 2);
    // Set after the frame is drawn and one pixel inside it, so the frame is whole and entries
    // can't paint over it.
    painter.setClipRect(strip.left + 1, strip.top + 1, strip.Width() - 1, strip.Height() - 1);
    painter.setBackgroundMode(Qt::TransparentMode);
    EntryLine line(&painter, fonts, m, scale.printing, textLeft, textRight,
                   strip.top + rowHeight / 2, rowHeight);
    // Must get the same arguments as the measuring pass, or the rows drawn may not match the
    // height reserved.
    WriteStrip(line, painter, fonts, m, page, curves, variant, scale.printing, octaveRow);
    painter.restore();
    return plot;
}

}  // namespace quorvant
