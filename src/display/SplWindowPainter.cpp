/*
 * Paints the SPL window from one state object, layer by layer. Paint works out the two value
 * boxes, stores the lower area and the right box in the shared context, fills the background and
 * then lets one helper after another draw on top, so the order of calls decides what covers what.
 * The two text blocks report how far down they reach, and the deeper one decides whether the ruler
 * and the footer still have room. What the caller needs afterwards, such as the button's rectangle
 * and the panel's place, goes back in SplPaintResult.
 */
#include "display/SplWindowPainter.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

#include "display/PrintfNumber.h"
#include "display/SplItemTexts.h"
#include "display/SplPaintContext.h"
#include "display/SplRulerPainter.h"

namespace quorvant {
namespace {

using Align = SplPaintContext::Align;

constexpr int kMargin = 4;
constexpr int kRulerClearance = 96;  // from the bottom to the ruler strip's bottom
// The ruler strip ends 96 pixels above the bottom, so a band of 90 leaves 6 pixels between the
// two.
constexpr int kFooterHeight = 90;
constexpr int kLogoTop = 86;  // from the bottom
constexpr int kFooterTextInset = 8;
constexpr int kFooterTextLimit = 56;       // pixels: the address fits the footer band
constexpr int kRemainingValueColumn = 11;  // in widths of "M"
// The budget block's lines, in their order.
constexpr int kRemainingItems[] = {kSplWhatsLeft,      kSplUserPeriodLeq, kSplCurrentLeq,
                                   kSplTargetLeq,      kSplElapsedTime,   kSplRemainingTime,
                                   kSplPerformanceTime};

struct Boxes {
    Edges left;
    Edges right;
};

// Splits the width into two boxes with a 4-pixel gap. With left 0 and right 400, half is 198, so
// the boxes run from 4 to 196 and from 200 to 396. The height is one and a half small lines plus
// one big line, for the label above the value.
Boxes UpperBoxes(const SplPaintContext& c)
{
    const Edges& r = c.area;
    const int top = r.top + kMargin;
    const int bottom = top + c.small.mHeight + c.small.mHeight / 2 + c.big.mHeight;
    const int half = r.left + (r.right - r.left - kMargin) / 2;
    return {{r.left + kMargin, top, half - 2, bottom}, {half + 2, top, r.right - kMargin, bottom}};
}

void PaintBackground(const SplPaintContext& c, const Boxes& boxes)
{
    QRegion panels = QRegion(boxes.left.ToRect()) + boxes.right.ToRect() + c.lower.ToRect();
    if (c.state.showRemaining) {
        // The gap between the boxes runs down to the bottom and splits the lower area in two.
        panels -= Edges{boxes.left.right, boxes.left.top, boxes.right.left, c.area.bottom}.ToRect();
    }
    // Each pixel is filled once: a full window's worth of pixels is filled on every reading.
    const QRegion background = QRegion(c.area.ToRect()) - panels;
    for (const QRect& part : background) {
        c.painter.fillRect(part, c.scheme.Background(c.overload));
    }
    for (const QRect& part : panels) {
        c.painter.fillRect(part, c.scheme.Panel(c.overload));
    }
}

// Declared ahead because PaintBox calls it before its definition.
QColor BigValueColour(const SplPaintContext& c, int item);

void PaintBox(const SplPaintContext& c, const Edges& box, int item)
{
    // An item that fails the test leaves the box as the bare panel that PaintBackground filled.
    if (!IsSplItem(item)) {
        return;
    }
    c.DrawBelow(c.small, SplItemTexts::BoxLabel(item, c.state), box.left + c.small.mWidth / 3,
                box.top + 2, Align::Left, c.scheme.Entry(SplColourScheme::kLabel));
    c.DrawBelow(c.big, SplItemTexts::BoxValue(item, c.state), box.CentreX(),
                box.top + c.small.mHeight, Align::Centre, BigValueColour(c, item));
}

// A limit profile's alarm or warning colours the big digits, whatever their own warning says.
QColor BigValueColour(const SplPaintContext& c, int item)
{
    switch (c.state.alarm.level) {
        case SplAlarmBanner::Level::Limit:
            return kSplRed;
        case SplAlarmBanner::Level::Warning:
            return kSplAmber;
        case SplAlarmBanner::Level::None:
            break;
    }
    return SplItemTexts::ValueColour(item, c.state, true);
}

// The banner across the foot of the window, over whatever is drawn there.
void PaintAlarmBanner(const SplPaintContext& c)
{
    // Paint calls this only for Warning or Limit, so whatever is not Limit here is Warning.
    const bool limit = c.state.alarm.level == SplAlarmBanner::Level::Limit;
    // Half a line more than the text needs, shared out above and below it: a line of 20 gives a
    // band of 30 with the text 5 pixels down.
    const int height = c.small.mHeight * 3 / 2;
    const Edges band{c.area.left + kMargin, c.area.bottom - kMargin - height,
                     c.area.right - kMargin, c.area.bottom - kMargin};
    c.Fill(band, limit ? kSplRed : kSplAmber);
    c.DrawBelow(c.small, c.state.alarm.text, band.CentreX(), band.top + c.small.mHeight / 4,
                Align::Centre, limit ? kSplWhite : QColor(Qt::black));
}

// The information block; returns the bottom of its last line.
int PaintInformation(const SplPaintContext& c)
{
    const SplWindowLayout& layout = c.state.layout;
    const SplFont& f = c.small;
    const QColor labelColour = c.scheme.Entry(SplColourScheme::kLabel);
    const int x0 = c.lower.left + f.mWidth / 3;
    c.DrawBelow(f, QStringLiteral("Information:"), x0, c.lower.top, Align::Left, labelColour);
    const QString integration = QStringLiteral("LEQ Int. (t)");
    const QString elapsed = QStringLiteral("Elapsed (t)");
    // The labels are measured before any row is drawn, because all values share one column that
    // starts past the widest label. The two time labels count only when their rows are shown.
    int widest = 0;
    for (const std::int32_t item : layout.lines) {
        widest = std::max(widest, f.TextWidth(SplItemTexts::LineLabel(item, c.state)));
    }
    if (layout.showIntegrationTime != 0) {
        widest = std::max(widest, f.TextWidth(integration));
    }
    if (layout.showElapsedTime != 0) {
        widest = std::max(widest, f.TextWidth(elapsed));
    }
    const int valueX = x0 + widest + f.mWidth;
    int y = c.lower.top + (3 * f.mHeight) / 2;
    for (const std::int32_t item : layout.lines) {
        // A slot without a valid item takes no row, so the lines after it move up.
        if (!IsSplItem(item)) {
            continue;
        }
        const QColor colour = SplItemTexts::ValueColour(item, c.state, false);
        c.DrawBelow(f, SplItemTexts::LineLabel(item, c.state), x0, y, Align::Left, colour);
        c.DrawBelow(f, SplItemTexts::LineValue(item, c.state), valueX, y, Align::Left, colour);
        y += f.mHeight;
    }
    // The half-line gap is added once, whether one or both time rows follow.
    if (layout.showIntegrationTime != 0 || layout.showElapsedTime != 0) {
        y += f.mHeight / 2;
    }
    if (layout.showIntegrationTime != 0) {
        c.DrawBelow(f, integration, x0, y, Align::Left, labelColour);
        c.DrawBelow(f, PrintfNumber(": %.0lfs", c.state.values.logInterval), valueX, y, Align::Left,
                    labelColour);
        y += f.mHeight;
    }
    if (layout.showElapsedTime != 0) {
        c.DrawBelow(f, elapsed, x0, y, Align::Left, labelColour);
        c.DrawBelow(f, QStringLiteral(": ") + QString::fromStdString(c.state.values.elapsedText),
                    valueX, y, Align::Left, labelColour);
        y += f.mHeight;
    }
    // Even with no rows at all this lies one and a half lines below the top of the lower area, so
    // the heading still counts.
    return y;
}

QRect PaintResetButton(const SplPaintContext& c)
{
    const QString text = QStringLiteral(" Reset Peaks ");
    const SplFont& f = c.small;
    // The right edge stays 7 pixels left of the centre, which keeps the button in the left half
    // when the remaining-Leq block takes the right one. The button is 6 pixels wider than its
    // text: 2 for the border on each side and 2 to spare.
    const int centre = c.lower.CentreX();
    const Edges button{centre - f.TextWidth(text) - 13, c.lower.top + 3, centre - 7,
                       c.lower.top + f.mHeight + 6};
    const bool hovered = c.state.resetHovered;
    // The whole button is filled first; the smaller face on top leaves a 2-pixel border showing.
    c.Fill(button, c.scheme.ButtonBorder(hovered));
    const Edges face{button.left + 2, button.top + 2, button.right - 2, button.bottom - 2};
    c.Fill(face, c.scheme.ButtonFace(hovered));
    c.DrawBelow(f, text, face.left, face.top, Align::Left, c.scheme.ButtonBorder(hovered));
    return button.ToRect();
}

// The remaining-Leq block; returns the bottom of its last line.
int PaintRemaining(const SplPaintContext& c, SplPaintResult& result)
{
    const SplFont& f = c.small;
    // While this is false the whole block is grey and the items' own colours are not asked for.
    const bool running = c.state.remaining.running;
    const int x1 = c.upperRightBox.left + f.mWidth / 3;
    // A fixed column, unlike the measured one in PaintInformation: with an M 16 pixels wide the
    // values start 176 pixels right of the labels.
    const int valueX = x1 + kRemainingValueColumn * f.mWidth;
    c.DrawBelow(f, QStringLiteral("Remaining Leq:"), x1, c.lower.top, Align::Left,
                running ? c.scheme.Entry(SplColourScheme::kLabel) : kSplGrey);
    int y = c.lower.top + (3 * f.mHeight) / 2;
    for (const int item : kRemainingItems) {
        const QColor colour = running ? SplItemTexts::ValueColour(item, c.state, false) : kSplGrey;
        c.DrawBelow(f, SplItemTexts::LineLabel(item, c.state), x1, y, Align::Left, colour);
        // This row takes two line heights instead of one, so the returned bottom makes room for
        // the taller field and the ruler gives way to it.
        if (item == kSplPerformanceTime && c.state.showRemainingControls) {
            // The panel's spin field stands in for the value.
            c.DrawBelow(f, QStringLiteral(":"), valueX, y, Align::Left, colour);
            const QPoint at(valueX + f.mWidth - f.mWidth / 4, y + f.mHeight / 4);
            result.panelPosition = at;
            // A window too narrow for the field gives 0, not a negative width.
            result.panelRoom = std::max(0, c.lower.right - kMargin - at.x());
            y += f.mHeight;
        } else {
            c.DrawBelow(f, SplItemTexts::LineValue(item, c.state), valueX, y, Align::Left, colour);
        }
        y += f.mHeight;
    }
    return y;
}

void PaintOverload(const SplPaintContext& c)
{
    // Starts one big line above the middle: in a lower area 300 high with a big line of 90, the
    // text begins 60 pixels below the top.
    c.DrawBelow(c.big, QStringLiteral("O V E R L O A D"), c.lower.CentreX(),
                c.lower.top + c.lower.Height() / 2 - c.big.mHeight, Align::Centre,
                c.scheme.Entry(SplColourScheme::kAlarm));
}

void PaintFooter(const SplPaintContext& c)
{
    const Edges& r = c.area;
    // Covers the foot of the lower panel, so this has to come before the logo and the address.
    c.Fill({r.left, r.bottom - kFooterHeight, r.right, r.bottom}, c.scheme.Background(c.overload));
    const QPoint logoAt(r.left + kMargin, r.bottom - kLogoTop);
    c.painter.drawImage(logoAt, c.state.logo);
    // The address keeps to the footer band and is left out where it would cover the logo.
    const SplFont font(SplWindowPainter::BoldArial(std::min(c.sizes.medium, kFooterTextLimit)),
                       c.painter.device());
    const int textRight = r.right - kFooterTextInset;
    // With a right edge of 800, an address 300 wide starts at 792 - 300 = 492. A logo 200 wide at
    // x 4 ends at 204, so the address is drawn.
    if (textRight - font.TextWidth(c.state.footerText) > logoAt.x() + c.state.logo.width()) {
        c.DrawAbove(font, c.state.footerText, textRight, r.bottom - kFooterTextInset, Align::Right,
                    c.scheme.Entry(SplColourScheme::kFooter));
    }
}

}  // namespace

// Sizes of zero or less become 1, because Qt does not accept a pixel size that is not positive.
QFont SplWindowPainter::BoldArial(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, pixels));
    font.setBold(true);
    return font;
}

SplWindowPainter::FontSizes SplWindowPainter::Sizes(int width, int weighting, int dpi)
{
    // "AU" is one letter wider, so its digits get a little less room.
    const double columns = weighting == 5 ? 12.0 : 11.0;
    // Without a usable dpi a point counts as one pixel, which also keeps the division below valid.
    const double pointsPerPixel = dpi > 0 ? dpi / 72.0 : 1.0;
    // Rounds to whole points, so the font grows in point steps. For width 1000, 11 columns and 96
    // dpi, 1000 / 11 rounds to 91 pixels, that to 68 points, and those back to 91 pixels; the four
    // heights are then 91, 45, 30 and 15.
    const double points = std::round(std::round(width / columns) / pointsPerPixel);
    // The floor of 4 keeps the medium and small heights at 2 and 1 in a tiny window.
    const int big = std::max(4, static_cast<int>(std::lround(pointsPerPixel * points)));
    return {big, big / 2, big / 3, big / 6};
}

SplPaintResult SplWindowPainter::Paint(QPainter& painter, const QRect& area,
                                       const SplWindowState& state)
{
    SplPaintContext c(painter, area, state);
    const Boxes boxes = UpperBoxes(c);
    // This and the right box must be set before the helpers run, since the blocks, the button and
    // the overload text place themselves by them.
    c.lower = {c.area.left + kMargin, boxes.left.bottom + kMargin, c.area.right - kMargin,
               c.area.bottom - kMargin};
    c.upperRightBox = boxes.right;
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    SplPaintResult result;
    result.lineHeight = c.small.mHeight;
    // Comes first, because its fills cover the area and would wipe out anything drawn earlier.
    PaintBackground(c, boxes);
    PaintBox(c, boxes.left, state.layout.upperLeft);
    PaintBox(c, boxes.right, state.layout.upperRight);
    int lastLine = PaintInformation(c);
    result.resetButton = PaintResetButton(c);
    if (state.showRemaining) {
        lastLine = std::max(lastLine, PaintRemaining(c, result));
    }
    // With the area's bottom at 600 and a small line of 20, the strip runs from 474 to 504.
    const Edges strip{c.area.left + 9,
                      c.area.bottom - kRulerClearance - c.small.mHeight - c.small.mHeight / 2,
                      c.area.right - 9, c.area.bottom - kRulerClearance};
    // The ruler is dropped rather than drawn over text: with the strip's top at 474, a block that
    // ends at 480 leaves rulerDrawn false.
    if (strip.top >= lastLine) {
        // The remaining ruler replaces the level ruler only while its block is shown; otherwise
        // the layout's ruler item decides, and may select none.
        if (state.showRemaining && state.layout.remainingRulerInstead != 0) {
            SplRulerPainter::PaintRemaining(c, strip);
            result.rulerDrawn = true;
        } else if (SplRulerPainter::IsRulerItem(state.layout.rulerItem)) {
            SplRulerPainter::PaintLevel(c, strip, state.layout.rulerItem);
            result.rulerDrawn = true;
        }
    }
    // Drawn after the text blocks and the ruler, so it lies over them.
    if (c.overload) {
        PaintOverload(c);
    }
    // The address depends on the logo too: without one there is no footer at all.
    if (!state.logo.isNull() && lastLine < c.area.bottom - kLogoTop) {
        PaintFooter(c);
        result.footerDrawn = true;
    }
    // Last, so that neither the overload text nor the footer can cover the alarm.
    if (state.alarm.level != SplAlarmBanner::Level::None) {
        PaintAlarmBanner(c);
    }
    return result;
}

}  // namespace quorvant
