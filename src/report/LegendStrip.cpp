#include "report/LegendStrip.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <string>

#include "leq/CLeqData.h"
#include "leq/LogTimeText.h"
#include "report/ReportPage.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

// Values at or below this mean the log has none.
constexpr double kNoValue = -1000.0;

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
    return {ReportFont(8, true, scale), ReportFont(5, true, scale), ReportFont(9, true, scale),
            ReportFont(20, true, scale)};
}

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
    const LogInfoRecord& info = ReportSource(page);
    if (!variant.octaveRow || !page.log.IsOctave() ||
        info.guideline != kGuidelineBritishIndustrial) {
        return false;
    }
    const auto& flags = info.guidelineParams.britishIndustrial.bandFlags;
    return std::any_of(std::begin(flags), std::end(flags), [](std::uint8_t f) { return f != 0; });
}

// Writes entries left to right along one line of the strip.
class EntryLine {
public:
    EntryLine(QPainter& painter, const LegendFonts& fonts, const LegendMetrics& metrics,
              bool printing, int x, int centreY)
        : m_painter(painter),
          m_fonts(fonts),
          m_metrics(metrics),
          m_printing(printing),
          m_x(x),
          m_centreY(centreY)
    {
    }

    void Text(const QString& text, const QColor& colour = Qt::black)
    {
        m_painter.setFont(m_fonts.entry);
        m_painter.setPen(colour);
        const QFontMetrics metrics(m_fonts.entry);
        const int width = metrics.horizontalAdvance(text);
        m_painter.drawText(
            QRect(m_x, m_centreY - metrics.height() / 2, width + 1, metrics.height()),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
        m_x += width;
    }

    // A named curve: its name, a sample of its line, a gap.
    void Entry(const QString& name, const QColor& colour, int printWidth, int screenWidth)
    {
        Text(name);
        const int length = (m_printing ? 4 : 2) * m_metrics.entryM.width();
        QPen pen(colour, m_printing ? printWidth : screenWidth);
        pen.setCapStyle(Qt::FlatCap);
        m_painter.setPen(pen);
        m_painter.drawLine(m_x, m_centreY, m_x + length, m_centreY);
        m_x += length + m_metrics.entryM.width();
    }

    void Star()
    {
        m_painter.setFont(m_fonts.star);
        m_painter.setPen(QColor(220, 0, 0));
        const QFontMetrics metrics(m_fonts.star);
        const QString star = QStringLiteral("*");
        // The asterisk sits high in its cell; centring the cell centres the glyph on the line.
        m_painter.drawText(QRect(m_x, m_centreY - metrics.height() / 4,
                                 metrics.horizontalAdvance(star) + 1, metrics.height()),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, star);
        m_x += metrics.horizontalAdvance(star);
    }

    int X() const { return m_x; }
    void Skip(int pixels) { m_x += pixels; }

private:
    QPainter& m_painter;
    const LegendFonts& m_fonts;
    const LegendMetrics& m_metrics;
    bool m_printing;
    int m_x;
    int m_centreY;
};

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

void WriteCurveEntries(EntryLine& line, const ReportPage& page, const LegendCurves& curves,
                       const LegendVariant& variant, bool printing)
{
    const char* w = WeightingLetters(page.log.Header().weighting);
    const char f = TimeWeightingLetter(page.log.Header());
    const bool periods = variant.periodEntries && HasPeriods(ReportSource(page));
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
    line.Text(printing ? QStringLiteral("OVERLOAD") : QStringLiteral("OVLD"));
    line.Star();
}

void WriteOctaveRow(EntryLine& line, const ReportPage& page, bool printing)
{
    static constexpr double kBandHz[kBandCount] = {16,   31.5, 63,   125,  250,  500,
                                                   1000, 2000, 4000, 8000, 16000};
    line.Text(QStringLiteral("Octaves [Hz]  "));
    const auto& flags = ReportSource(page).guidelineParams.britishIndustrial.bandFlags;
    for (int band = 0; band < kBandCount; ++band) {
        if (flags[band] == 0) {
            continue;
        }
        const double hz = kBandHz[band];
        const std::string label = hz < 1000 ? FormatText("%g", hz) : FormatText("%.0fk", hz / 1000);
        line.Entry(Text(label), OctaveBandColour(band), printing ? 4 : 3, 3);
    }
}

QString ValueOrDashes(double value)
{
    return value <= kNoValue ? QStringLiteral("---") : Text(FormatText("%.1f dB", value));
}

// Two columns of label/value rows in the small face, starting at x.
void WriteRightBlock(QPainter& painter, const LegendFonts& fonts, const ReportPage& page,
                     const LegendVariant& variant, int x, int top)
{
    const LogHeader& header = page.log.Header();
    const char* w = WeightingLetters(header.weighting);
    const char f = TimeWeightingLetter(header);
    const std::size_t count = page.log.RecordCount();
    const double sessionLeq = count > 0 ? page.log.BroadbandRecord(count - 1).sessionLeq : kNoValue;
    const double highestLevel = count > 0 ? page.log.HighestMaxLevel() : kNoValue;
    double difference = 0.0;
    const bool hasDifference = SensitivityDifference(header, difference);

    const QStringList firstLabels = {Text(FormatText(variant.leqCorrectionLabel, w)),
                                     Text(FormatText(variant.levelCorrectionLabel, w, f)),
                                     QStringLiteral("MU:")};
    const QStringList firstValues = {Text(FormatText("%.1f dB", header.leqCorrection)),
                                     Text(FormatText("%.1f dB", header.levelCorrection)),
                                     Text(FormatText("%.1f \xC2\xB1"
                                                     "dB",
                                                     header.uncertainty))};
    QStringList secondLabels = {Text(FormatText("L%seq:", w)), Text(FormatText("L%s%cmax:", w, f))};
    QStringList secondValues = {ValueOrDashes(sessionLeq), ValueOrDashes(highestLevel)};
    if (hasDifference) {
        secondLabels << QStringLiteral("Mic sens diff:  ");
        secondValues << Text(FormatText("%.2f dB", difference));
    }

    painter.setFont(fonts.small);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(fonts.small);
    const int gap = metrics.horizontalAdvance(QLatin1Char('M'));
    auto column = [&](const QStringList& labels, const QStringList& values, int left) {
        int labelWidth = 0;
        for (const QString& label : labels) {
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
        }
        int right = left;
        for (int row = 0; row < labels.size(); ++row) {
            const int y = top + row * metrics.height();
            painter.drawText(left, y + metrics.ascent(), labels[row]);
            painter.drawText(left + labelWidth, y + metrics.ascent(), values[row]);
            right = std::max(right, left + labelWidth + metrics.horizontalAdvance(values[row]));
        }
        return right;
    };
    const int firstRight = column(firstLabels, firstValues, x);
    column(secondLabels, secondValues, firstRight + 2 * gap);
}

}  // namespace

LegendVariant GenericLegendVariant()
{
    return {"Started: ", kDateStyleEnglish, "L%seq corr:  ", "L%s%c corr:", true, true};
}

LegendVariant SpInfoLegendVariant()
{
    return {"Startad: ", kDateStyleSwedish, "L%seq korr:  ", "L%s%c korr:", false, false};
}

LegendVariant LegendVariantFor(std::int32_t guideline)
{
    return guideline == kGuidelineSpInfo ? SpInfoLegendVariant() : GenericLegendVariant();
}

QColor OctaveBandColour(int band)
{
    static const QColor kColours[kBandCount] = {{0, 0, 0},       {128, 64, 0},   {128, 0, 0},
                                                {192, 128, 0},   {0, 128, 0},    {0, 255, 0},
                                                {255, 128, 128}, {255, 192, 0},  {255, 255, 128},
                                                {128, 128, 128}, {224, 224, 224}};
    return band >= 0 && band < kBandCount ? kColours[band] : QColor(Qt::black);
}

PixelRect DrawLegend(QPainter& painter, const PixelRect& area, const FontScale& scale,
                     const ReportPage& page, const LegendCurves& curves,
                     const LegendVariant& variant)
{
    const LegendFonts fonts = MakeFonts(scale);
    const LegendMetrics m = Measure(fonts);
    const int mh = m.labelM.height();
    PixelRect plot{area.left + m.labelM.width() + m.labelWidth + 10, area.top + mh / 2,
                   area.right - mh / 4 - 6, area.bottom - (m.clockWidth + mh + 8)};
    const bool octaveRow = ShowsOctaveRow(page, variant);

    PixelRect strip;
    if (scale.printing) {
        strip = {area.left, octaveRow ? area.bottom - (5 * mh) / 2 : area.bottom - 2 * mh,
                 plot.right, octaveRow ? area.bottom : area.bottom - mh / 2};
        plot.bottom = strip.top - m.clockWidth - mh;
    } else {
        strip = {plot.left, plot.top, plot.right, plot.top + 2 * mh + (octaveRow ? mh : 0)};
        plot.top += strip.Height() + mh / 2;
    }

    painter.save();
    DrawFramedBox(painter, strip, Qt::white, scale.printing ? 4 : 2);
    painter.setClipRect(strip.left + 1, strip.top + 1, strip.Width() - 1, strip.Height() - 1);
    painter.setBackgroundMode(Qt::TransparentMode);

    const int rows = octaveRow ? 2 : 1;
    const int rowHeight = strip.Height() / rows;
    EntryLine line(painter, fonts, m, scale.printing, strip.left + m.entryM.width() / 2,
                   strip.top + rowHeight / 2);
    if (!scale.printing) {
        line.Text(QString::fromUtf8(variant.startedLabel) +
                  Text(FormatLogTime(page.log.Header().startTime, true, true, variant.dateStyle)));
        line.Skip(m.entryM.width());
    }
    WriteCurveEntries(line, page, curves, variant, scale.printing);
    if (!scale.printing) {
        const int starWidth = QFontMetrics(fonts.star).horizontalAdvance(QLatin1Char('*'));
        const int blockHeight = 3 * QFontMetrics(fonts.small).height();
        WriteRightBlock(painter, fonts, page, variant, line.X() + 3 * starWidth,
                        strip.top + (rowHeight - blockHeight) / 2);
    }
    if (octaveRow) {
        EntryLine octaves(painter, fonts, m, scale.printing, strip.left + m.entryM.width() / 2,
                          strip.top + rowHeight + rowHeight / 2);
        WriteOctaveRow(octaves, page, scale.printing);
    }
    painter.restore();
    return plot;
}

}  // namespace quorvant
