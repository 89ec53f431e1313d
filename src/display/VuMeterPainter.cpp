/*
 * Paints the level meter from a state object through static functions that hand their results on
 * as values. Paint draws the readouts first; if enough height is left, it draws the frame, and the
 * rectangle that returns is the common base for the scale, the warning marks, the bar and the hold
 * marks. Levels become pixel rows through one factor, pixels per dB, counted down from the top of
 * the scale. The order matters, since the bar covers warning marks it reaches while the hold marks
 * must stay visible on top of it.
 */
#include "display/VuMeterPainter.h"
#include "display/PrintfNumber.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace quorvant {
namespace {

constexpr int kReadoutRowHeight = 24;
constexpr int kReadoutTopMargin = 4;
constexpr int kReadoutLeft = 6;
constexpr int kScaleLeftMargin = 36;  // room for the labels and the peak-hold triangle
constexpr int kScaleRightMargin = 8;
constexpr int kScaleBottomMargin = 6;
constexpr int kCaptionHeight = 18;
constexpr int kMinimumBarAreaHeight = 29;

const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

QFont ArialPixels(int pixels, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Rounds to the nearest whole number and keeps it within the 0 to 255 that a QColor component
// allows.
int ClampComponent(double value)
{
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

// A scale 200 pixels high with a range of 100 dB gives 2 pixels per dB. A range of zero or less
// gives 0, which avoids the division and puts every level on the top row.
double PixelsPerDb(const QRect& scale, const VuMeterState& state)
{
    return state.scaleRange > 0.0 ? scale.height() / state.scaleRange : 0.0;
}

// Row of the scale interior that shows `level`.
int RowOf(const QRect& interior, double level, double pxPerDb, const VuMeterState& state)
{
    // Not limited to the interior: with the scale's top at 120 and 2 pixels per dB, 90 dB lies 60
    // rows down, but 125 dB lies 10 rows above the interior. Callers have to clamp, test or clip
    // the result.
    return interior.top() + static_cast<int>(std::lround((state.scaleTop - level) * pxPerDb));
}

QRect InteriorOf(const QRect& scale)
{
    return scale.adjusted(1, 1, -2, -2);
}

QColor MarkColour(double value, const VuMeterState& state)
{
    // The comparison is strict: with a reference of 120, a value of 118.0 is still yellow and
    // 118.1 is red.
    return value > state.peakReference - 2.0 ? kRed : kYellow;
}

}  // namespace

const QColor VuMeterPainter::kBackground(0, 32, 64);
const QColor VuMeterPainter::kOverloadBackground(255, 32, 32);
const QColor VuMeterPainter::kWarningColour(255, 80, 80);
const QColor VuMeterPainter::kLeqWarningColour(255, 140, 80);
const QColor VuMeterPainter::kReadoutColour(255, 255, 128);
const QColor VuMeterPainter::kFrameColour(255, 255, 240);

QString VuMeterPainter::ReadoutText(double level)
{
    // The star takes the number of decimals from the argument, so one format serves both cases.
    return PrintfNumber("%.*f", level < 100.0 ? 1 : 0, level);
}

QString VuMeterPainter::WeightingLetters(int code)
{
    // The position in the table is the code, so the order must stay: 5 gives "AU", the code
    // SplWindowPainter::Sizes tests for, and 6 gives "Z". A code outside the table gives an empty
    // string.
    static const char* const kLetters[] = {"A", "B", "C", "D", "U", "AU", "Z", "M"};
    if (code < 0 || code >= static_cast<int>(std::size(kLetters))) {
        return QString();
    }
    return QString::fromLatin1(kLetters[code]);
}

int VuMeterPainter::ReadoutsHeight()
{
    // 4 + 3 * 24 = 76 pixels. The 3 has to match the number of readouts in PaintReadouts, which
    // returns this height as its bottom.
    return kReadoutTopMargin + 3 * kReadoutRowHeight;
}

QRect VuMeterPainter::Paint(QPainter& painter, const QRect& area, const VuMeterState& state)
{
    // The matching restore gives the caller's clip, pen, brush and font back.
    painter.save();
    painter.setClipRect(area);
    const bool overloaded = state.overload1 || state.overload2;
    painter.fillRect(area, overloaded ? kOverloadBackground : kBackground);
    const int readoutsBottom = PaintReadouts(painter, area, state);
    QRect scale;
    // In an area that starts at 0 the readouts end at 76, so the bar appears once the area's
    // bottom reaches 106. Below that the null rectangle is returned.
    if (area.bottom() - readoutsBottom > kMinimumBarAreaHeight) {
        scale = PaintScaleFrame(painter, area, readoutsBottom);
        PaintScale(painter, scale, state);
        PaintWarningMarks(painter, scale, state);
        PaintBar(painter, scale, state);
        PaintHoldMarks(painter, scale, state);
    }
    painter.restore();
    return scale;
}

int VuMeterPainter::PaintReadouts(QPainter& painter, const QRect& area, const VuMeterState& state)
{
    const QString w = WeightingLetters(state.weighting);
    const QChar timeLetter = state.fast ? u'F' : u'S';
    struct Readout {
        double value;
        QString label;
        QColor colour;
    };
    // A value equal to its warning level already takes the warning colour.
    const auto colourFor = [&](double value, double warning, const QColor& warningColour) {
        return value >= warning ? warningColour : kReadoutColour;
    };
    // With weighting 6 and the fast setting the labels read LZFmxh, LZFmax and LZeq; the Leq has
    // no time letter. The first two share one warning level, the Leq has its own.
    const Readout readouts[] = {
        {state.maxHold, QStringLiteral("L%1%2mxh").arg(w).arg(timeLetter),
         colourFor(state.maxHold, state.firstWarning, kWarningColour)},
        {state.lmax, QStringLiteral("L%1%2max").arg(w).arg(timeLetter),
         colourFor(state.lmax, state.firstWarning, kWarningColour)},
        {state.leq, QStringLiteral("L%1eq").arg(w),
         colourFor(state.leq, state.leqWarning, kLeqWarningColour)},
    };
    const QFont numberFont = ArialPixels(20, true);
    const QFont labelFont = ArialPixels(10, true);
    int baseline = area.top() + kReadoutTopMargin;
    for (const Readout& readout : readouts) {
        baseline += kReadoutRowHeight;
        const QString number = ReadoutText(readout.value);
        painter.setPen(readout.colour);
        painter.setFont(numberFont);
        const int x = area.left() + kReadoutLeft;
        painter.drawText(x, baseline - 4, number);
        // Measured in the number's own font, because the label follows directly after digits of
        // varying width.
        const int numberWidth = QFontMetrics(numberFont).horizontalAdvance(number);
        painter.setFont(labelFont);
        painter.drawText(x + numberWidth + 1, baseline - 4 - 3, readout.label);
    }
    return area.top() + ReadoutsHeight();
}

QRect VuMeterPainter::PaintScaleFrame(QPainter& painter, const QRect& area, int top)
{
    const QFont captionFont = ArialPixels(10, false);
    painter.setFont(captionFont);
    painter.setPen(kFrameColour);
    painter.drawText(QRect(area.left(), top, area.width(), kCaptionHeight), Qt::AlignCenter,
                     QStringLiteral("Norvex"));
    // Built from two corner points, both of which belong to the rectangle. The left margin is wide
    // enough for the scale labels and the peak-hold triangle.
    QRect scale(QPoint(area.left() + kScaleLeftMargin, top + kCaptionHeight),
                QPoint(area.right() - kScaleRightMargin, area.bottom() - kScaleBottomMargin));
    // InteriorOf takes three rows off the height, so 4 is the least that leaves a row inside.
    if (scale.height() < 4) {
        scale.setBottom(scale.top() + 3);
    }
    painter.fillRect(scale, Qt::black);
    QPen frame(kFrameColour, 2);
    frame.setJoinStyle(Qt::MiterJoin);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    // Drawn one pixel further in, because a pen 2 wide spreads to both sides of its line.
    painter.drawRect(scale.adjusted(1, 1, -1, -1));
    return scale;
}

void VuMeterPainter::PaintScale(QPainter& painter, const QRect& scale, const VuMeterState& state)
{
    const QFont labelFont = ArialPixels(10, false);
    const QFontMetrics metrics(labelFont);
    const double pxPerDb = PixelsPerDb(scale, state);
    const int labelHeight = metrics.height();
    // Labels stand every 5 dB unless they would crowd. With a label height of 12 the limit is 13.2
    // pixels: 2 pixels per dB give 10, so the step is 10 dB; 3 pixels per dB give 15, so it stays
    // 5.
    const double step = 5.0 * pxPerDb <= 1.1 * labelHeight ? 10.0 : 5.0;
    painter.setFont(labelFont);
    painter.setPen(kFrameColour);
    // The extra 0.1 lets the label at the very end of the range through, such as v = 100 for a
    // range of 100.
    for (double v = 0.0; v < state.scaleRange + 0.1; v += step) {
        const int y = scale.top() + static_cast<int>(std::lround(v * pxPerDb)) - labelHeight / 2;
        // Ends left of the scale, clear of the triangle that PaintHoldMarks draws there.
        const QRect label(scale.left() - kScaleLeftMargin, y, kScaleLeftMargin - 8, labelHeight);
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                         PrintfNumber("%.0f", state.scaleTop - v));
    }
}

void VuMeterPainter::PaintWarningMarks(QPainter& painter, const QRect& scale,
                                       const VuMeterState& state)
{
    const QRect interior = InteriorOf(scale);
    const double pxPerDb = PixelsPerDb(scale, state);
    const auto mark = [&](double level, const QColor& colour) {
        // A level at or above the top of the scale gets no mark, and the test on y drops one that
        // lies below the interior.
        if (level < state.scaleTop) {
            const int y = RowOf(interior, level, pxPerDb, state);
            if (y <= interior.bottom()) {
                painter.fillRect(QRect(interior.left(), y, interior.width(), 1), colour);
            }
        }
    };
    mark(state.firstWarning, kWarningColour);
    // Drawn second, so this colour wins when both levels fall on the same row.
    mark(state.leqWarning, kLeqWarningColour);
}

QColor VuMeterPainter::BarRowColour(int y, int y12, int interiorTop, int interiorBottom)
{
    if (y >= y12) {
        // Lower part: green at the bottom turning yellow towards the 12 dB mark.
        const double span = std::max(1, interiorBottom - y12);
        const double d = (y - y12) / span;
        return QColor(ClampComponent((1 - d) * (1 - d) * 255),
                      ClampComponent(d * d * 255 + (1 - d) * (1 - d) * 255), 0);
    }
    // Upper part: yellow at the 12 dB mark turning red at the top.
    const double span = std::max(1, y12 - interiorTop);
    // 0 at the top row gives pure red and 1 at y12 gives pure yellow; halfway the result is (128,
    // 64, 0).
    const double x = (y - interiorTop) / span;
    const auto blend = [x](int redComponent, int yellowComponent) {
        return ClampComponent((1 - x) * (1 - x) * redComponent + x * x * yellowComponent);
    };
    return QColor(blend(kRed.red(), kYellow.red()), blend(kRed.green(), kYellow.green()),
                  blend(kRed.blue(), kYellow.blue()));
}

void VuMeterPainter::PaintBar(QPainter& painter, const QRect& scale, const VuMeterState& state)
{
    const QRect interior = InteriorOf(scale);
    const double pxPerDb = PixelsPerDb(scale, state);
    // A level above the scale fills the bar to the top and no further. A level below it puts
    // barTop under the last row, so the loop draws nothing.
    const int barTop = std::max(
        interior.top(), RowOf(interior, state.bars[VuMeterState::kBarLevel1], pxPerDb, state));
    // The row 12 dB below the top of the scale, 24 rows down at 2 pixels per dB. It depends on the
    // scale alone, so a row keeps its colour while the level moves.
    const int y12 = scale.top() + static_cast<int>(std::lround(12 * pxPerDb)) + 1;
    for (int y = interior.bottom(); y >= barTop; --y) {
        painter.fillRect(QRect(interior.left(), y, interior.width(), 1),
                         BarRowColour(y, y12, interior.top(), interior.bottom()));
    }
}

void VuMeterPainter::PaintHoldMarks(QPainter& painter, const QRect& scale,
                                    const VuMeterState& state)
{
    const QRect interior = InteriorOf(scale);
    const double pxPerDb = PixelsPerDb(scale, state);
    painter.save();
    // Replaces the clip set in Paint with one that reaches left over the label margin, where the
    // triangle lies, and cuts off marks above the scale's top.
    painter.setClipRect(
        QRect(QPoint(scale.left() - kScaleLeftMargin, scale.top()), scale.bottomRight()));
    const double hold = state.bars[VuMeterState::kHold1];
    const int holdRow = RowOf(interior, hold, pxPerDb, state);
    // Leaves room for all three rows of the mark above the interior's bottom edge.
    if (holdRow < interior.bottom() - 1) {
        painter.fillRect(QRect(interior.left(), holdRow, interior.width(), 3),
                         MarkColour(hold, state));
    }
    const double peakHold = state.bars[VuMeterState::kHoldRingMax1];
    const int peakRow = RowOf(interior, peakHold, pxPerDb, state);
    if (peakRow < interior.bottom() - 1) {
        const int left = scale.left();
        const QColor colour = MarkColour(peakHold, state);
        painter.setPen(colour);
        painter.setBrush(colour);
        // The tip points at the scale, one pixel left of it, on the row of the peak hold; the base
        // is 5 pixels further left and reaches 4 rows up and down.
        painter.drawPolygon(QPolygon({QPoint(left - 1, peakRow), QPoint(left - 6, peakRow - 4),
                                      QPoint(left - 6, peakRow + 4)}));
    }
    painter.restore();
}

}  // namespace quorvant
