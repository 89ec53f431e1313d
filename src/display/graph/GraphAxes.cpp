/*
 * Paints the plot's frame, guideline bands, dB and time axes with their grids, warning lines and
 * the arrow for earlier data. The functions share no state of their own: plot rectangle, scale,
 * text sizes and the choice between screen and printer come from the paint context. They paint
 * over one another, so the caller's order decides what stays visible. Each sets the pens and fonts
 * it needs, and most of these settings remain on the painter afterwards. Grid lines start one
 * pixel inside the plot's left or top edge and stop before the opposite one, which spares the
 * frame.
 */
#include "display/graph/GraphAxes.h"

#include <QPaintEngine>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <string>

#include "display/graph/GraphPaintContext.h"
#include "display/graph/GraphScale.h"
#include "display/graph/TimeAxisLabels.h"
#include "leq/CLeqData.h"

namespace quorvant {

namespace {

const QColor kMajorGrid(128, 128, 128);
const QColor kMajorGridPrinted(64, 64, 64);
const QColor kMinorGrid(192, 192, 192);
const QColor kMinorGridPrinted(128, 128, 128);
const QColor kWarningRed(220, 0, 0);
const QColor kWarningBlue(0, 0, 192);

// Lines end one pixel short of their end point, the way the frame's inside is measured.
void HorizontalLine(QPainter& painter, int x1, int x2, int y)
{
    // drawLine() paints both end points, so 10 to 20 covers pixels 10 to 19. Without the check, an
    // empty range would still paint, running backwards.
    if (x2 > x1) {
        painter.drawLine(x1, y, x2 - 1, y);
    }
}

// Whether a one-pixel-wide fill paints exactly the pixels the painter's pen paints along a
// vertical line: a solid hairline that paints its end point, without antialiasing, on a raster
// device that is neither scaled nor shifted by part of a pixel.
bool FillPaintsLikeHairline(const QPainter& painter)
{
    const QPen& pen = painter.pen();
    const QPaintEngine* engine = painter.paintEngine();
    // This transform includes window and viewport scaling, which the world transform alone would
    // miss.
    const QTransform& shift = painter.deviceTransform();
    const bool wholePixels = shift.type() <= QTransform::TxTranslate &&
                             shift.dx() == std::round(shift.dx()) &&
                             shift.dy() == std::round(shift.dy());
    return engine != nullptr && engine->type() == QPaintEngine::Raster && wholePixels &&
           pen.isCosmetic() && pen.widthF() == 0.0 && pen.style() == Qt::SolidLine &&
           pen.capStyle() != Qt::FlatCap && pen.brush().style() == Qt::SolidPattern &&
           !painter.testRenderHint(QPainter::Antialiasing);
}

// A damaged log or setting can ask for a scale of millions of lines; more lines than pixels show
// nothing anyway, so such an axis gets none rather than hanging the paint.
bool TooManyLines(double length, double step, int pixels)
{
    // For a plot 300 pixels high the limit is 1200 lines; 100 dB in steps of 2 dB needs 50. The
    // comparison stays in floating point because the quotient may be too large for an int, and an
    // empty plot counts as one pixel.
    return length / step > 4.0 * std::max(pixels, 1);
}

// Width 0 gives a cosmetic pen, one device pixel wide at any scale, which is also what
// FillPaintsLikeHairline asks for.
QPen ThinPen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, 0, style);
    return pen;
}

void DrawLabelEndingAt(QPainter& painter, int rightX, int top, int height, const QString& text)
{
    // The box is much wider than a label, and right alignment puts the end of the text at rightX
    // whatever its length.
    painter.drawText(QRect(rightX - 4096, top, 4096, height),
                     Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, text);
}

}  // namespace

void VerticalLine(QPainter& painter, int x, int y1, int y2)
{
    if (y2 <= y1) {
        return;
    }
    // A long axis draws hundreds of grid lines; a fill paints them row by row where the line
    // stroker goes pixel by pixel. Printers keep their hairlines.
    if (FillPaintsLikeHairline(painter)) {
        // The height y2 - y1 covers rows y1 to y2 - 1, the same rows as the drawLine() call below.
        painter.fillRect(x, y1, 1, y2 - y1, painter.pen().brush());
        return;
    }
    painter.drawLine(x, y1, x, y2 - 1);
}

void DrawPlotFrame(const GraphPaintContext& ctx)
{
    DrawFramedBox(ctx.painter, ctx.mapping.Plot(), Qt::white, ctx.Printing() ? 4 : 2);
}

void DrawGuideline4Bands(const GraphPaintContext& ctx)
{
    const PixelRect& p = ctx.mapping.Plot();
    const int y99 = ctx.mapping.Y(99.0);
    const int y95 = ctx.mapping.Y(95.0) + 1;
    if (p.top < y99) {
        FillPixelRect(ctx.painter, {p.left + 1, p.top + 1, p.right, y99}, QColor(255, 96, 96));
    }
    if (p.top < std::min(p.bottom, y95)) {
        // Yellow begins where red ends. If the scale starts at or below 99 dB there is no red
        // band, and yellow starts at the top of the plot, one pixel lower to spare the frame.
        int top = std::max(p.top, y99);
        if (top == p.top) {
            ++top;
        }
        FillPixelRect(ctx.painter, {p.left + 1, top, p.right, std::min(p.bottom, y95)},
                      QColor(255, 255, 96));
    }
}

void DrawDbGridAndLabels(const GraphPaintContext& ctx, double topDb, double bottomDb, bool grid)
{
    QPainter& painter = ctx.painter;
    const PixelRect& p = ctx.mapping.Plot();
    const double span = topDb - bottomDb;
    const double pxPerDb = ctx.mapping.PxPerDb();
    // Here v counts dB downwards from topDb: with topDb at 140, v = 30 is the line for 110 dB.
    auto yAt = [&](double v) { return p.top + PlotMapping::Round(v * pxPerDb); };
    // Tested with the finer step of 2 dB, so it covers the 10 dB loop as well.
    if (TooManyLines(span, 2.0, p.Height())) {
        return;
    }
    if (grid) {
        painter.setPen(ThinPen(ctx.Printing() ? kMinorGridPrinted : kMinorGrid));
        // Starts at 2 and stops before span because the frame already marks both edges. Every
        // fifth line is painted over by a major one below.
        for (double v = 2; v < span; v += 2) {
            HorizontalLine(painter, p.left + 1, p.right, yAt(v));
        }
    }
    painter.setFont(ctx.labelFont);
    const int labelRight = p.left - ctx.mWidth - 2;
    // The end is included, so a span of 80 dB also gets a label at the bottom edge, while one of
    // 75 dB has its last label at 70.
    for (double v = 0; v <= span; v += 10) {
        const int y = yAt(v);
        if (grid && v > 0 && v < span) {
            painter.setPen(ThinPen(ctx.Printing() ? kMajorGridPrinted : kMajorGrid));
            HorizontalLine(painter, p.left + 1, p.right, y);
        }
        painter.setPen(ThinPen(Qt::black));
        painter.drawLine(p.left - ctx.mWidth + 1, y, p.left, y);
        DrawLabelEndingAt(painter, labelRight, y - ctx.mHeight / 2, ctx.mHeight,
                          QString::number(topDb - v, 'f', 0));
    }
    // The unit sits 5 dB below the top, halfway between the first two labels.
    DrawLabelEndingAt(painter, labelRight,
                      p.top + PlotMapping::Round(5 * pxPerDb) - ctx.mHeight / 2, ctx.mHeight,
                      QStringLiteral("dB"));
}

void DrawWarningLines(const GraphPaintContext& ctx, const WarningLevels& levels)
{
    struct Line {
        double level;
        Qt::PenStyle style;
        QColor colour;
        const char* text;
    };
    const Line lines[] = {
        {levels.peak, Qt::DashLine, kWarningRed, "LCpeak warning level"},
        {levels.lmax, Qt::SolidLine, kWarningRed, "LMax warning level"},
        {levels.leq, Qt::DashLine, kWarningBlue, "Leq warning level"},
    };
    QPainter& painter = ctx.painter;
    const PixelRect& p = ctx.mapping.Plot();
    painter.setFont(ctx.Font(5));
    painter.setBackgroundMode(Qt::TransparentMode);
    for (const Line& line : lines) {
        const int y = ctx.mapping.Y(line.level);
        // A level on the frame or outside the plot gets neither line nor text.
        if (y <= p.top || y >= p.bottom) {
            continue;
        }
        painter.setPen(ThinPen(line.colour, line.style));
        HorizontalLine(painter, p.left + 1, p.right, y);
        // The text is drawn with a plain solid pen of the same colour instead of the line's pen,
        // which may be dashed.
        painter.setPen(line.colour);
        painter.drawText(QRect(p.left + ctx.mWidth / 2, y, 4096, 4096),
                         Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(line.text));
    }
}

void DrawTimeAxis(const GraphPaintContext& ctx, const CLeqData& log, const TimeWindow& window,
                  bool grid)
{
    QPainter& painter = ctx.painter;
    const PixelRect& p = ctx.mapping.Plot();
    const double pxPerSec = ctx.mapping.PxPerSec();
    const double length = window.end - window.start;
    const TimeAxisSteps steps = ComputeTimeAxisSteps(pxPerSec, ctx.mHeight);
    if (TooManyLines(length, steps.tickStep, p.Width())) {
        return;
    }
    painter.setFont(ctx.labelFont);
    TimeAxisLabels labels(painter.font(), ctx.labelFont);
    std::string clock;
    int tick = 0;
    // Each time is computed from the tick number instead of being summed up, so rounding errors do
    // not grow along the axis. The counter advances in the loop header, which keeps it right when
    // a label is skipped by continue.
    for (double t = 0; t <= length; t = ++tick * steps.tickStep) {
        const int x = p.left + PlotMapping::Round(t * pxPerSec);
        if (grid && t > 0 && t < length) {
            painter.setPen(ThinPen(ctx.Printing() ? kMajorGridPrinted : kMajorGrid));
            VerticalLine(painter, x, p.top + 1, p.bottom);
        }
        painter.setPen(ThinPen(Qt::black));
        VerticalLine(painter, x, p.bottom, p.bottom + ctx.mHeight / 2);
        // Odd ticks keep their mark and grid line and lose just the label.
        if (steps.labelEverySecondTick && tick % 2 == 1) {
            continue;
        }
        // Rounds to the nearest second: a window starting at 100.6 with t = 60 gives 161. The
        // lower limit of 0 in the next call matters because converting a negative double to an
        // unsigned integer is undefined.
        const double seconds = std::floor(t + window.start + 0.5);
        log.FormatTime(clock, static_cast<std::uint32_t>(std::max(0.0, seconds)), false, true, 0);
        // Each label is turned about its own origin. Without the restore below, the shifts and
        // turns would add up and tilt the following grid lines too. Qt turns clockwise for
        // positive angles, so -50 makes the text rise to the right.
        painter.save();
        painter.translate(x - (2 * ctx.mWidth) / 3, p.bottom + ctx.mHeight / 2 + 2);
        painter.rotate(-50.0);
        labels.Draw(painter, clock);
        painter.restore();
    }
}

void DrawEarlierDataArrow(const GraphPaintContext& ctx)
{
    const PixelRect& p = ctx.mapping.Plot();
    const int l = p.left;
    const int b = p.bottom;
    // The offsets are from the plot's lower left corner. The first point is the tip, pointing left
    // at b - 15, with head and shaft symmetric about that row.
    const QPolygon arrow({QPoint(l + 5, b - 15), QPoint(l + 15, b - 25), QPoint(l + 15, b - 20),
                          QPoint(l + 25, b - 20), QPoint(l + 25, b - 10), QPoint(l + 15, b - 10),
                          QPoint(l + 15, b - 5)});
    const QColor colour = ctx.Printing() ? QColor(128, 128, 128) : QColor(192, 192, 192);
    ctx.painter.setPen(ThinPen(colour));
    ctx.painter.setBrush(colour);
    ctx.painter.drawPolygon(arrow);
    // Shapes drawn later with this painter would otherwise be filled in the arrow's grey.
    ctx.painter.setBrush(Qt::NoBrush);
}

}  // namespace quorvant
