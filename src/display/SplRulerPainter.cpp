/*
 * Draws a horizontal decibel scale with ticks, labels and a bar into a strip of the window. Both
 * rulers first call PrepareStrip, which paints the background and places the scale box, and then
 * turn decibels into pixels with Scale::X. Later drawing covers earlier drawing, so the order
 * matters: background first, then scale and outline, then the bar, and the number last. Fonts,
 * colours and values come from the shared SplPaintContext, and nothing is kept from one paint to
 * the next.
 */
#include "display/SplRulerPainter.h"

#include <algorithm>
#include <cmath>

#include "display/PrintfNumber.h"
#include "display/SplItemTexts.h"
#include "display/VuMeterPainter.h"

namespace quorvant {
namespace {

using Align = SplPaintContext::Align;

constexpr double kLevelRange = 100.0;
constexpr double kRemainingHalfRange = 20.0;
const QColor kRemainingOver(255, 0, 0);
const QColor kRemainingUnder(0, 220, 0);

// The scale box inside a ruler strip, and the height of "M" in the tiny font.
struct Scale {
    Edges box;
    int h;

    // Ticks rise a third of the letter height above the box and the labels stand on top of them.
    // With h 12 and the box top at 100, a tick ends at 95 and the labels' lower edge is 96.
    int TickTop() const { return box.top - h / 3 - 1; }
    int LabelBottom() const { return box.top - h / 3; }
    // x of `value` on a scale from `bottom` spanning `range` dB.
    int X(double value, double bottom, double range) const
    {
        // With the box 500 wide from x 5, a bottom of 0 and a range of 100, the value 75 lands at
        // 5 + 375 = 380. A value off the scale gives an x outside the box, so bars and marks are
        // clamped by the callers.
        return box.left + static_cast<int>(std::lround((value - bottom) * box.Width() / range));
    }
};

Scale PrepareStrip(const SplPaintContext& c, const Edges& strip)
{
    c.Fill(strip, c.scheme.Background(c.overload));
    if (c.state.showRemaining) {
        // These six rows lie below the strip itself.
        c.Fill({strip.left, strip.bottom, strip.right, strip.bottom + 6},
               c.scheme.Panel(c.overload));
    }
    const int h = c.tiny.mHeight;
    const int bottom = strip.bottom - 4;
    // The box is one and a half letters high. With h 12 and a strip ending at 40 it runs from 18
    // to 36.
    return {{strip.left + 5, bottom - (3 * h) / 2, strip.right - 5, bottom}, h};
}

void Tick(const SplPaintContext& c, const Scale& scale, int x)
{
    c.painter.setPen(kSplWhite);
    c.painter.drawLine(x, scale.box.top, x, scale.TickTop());
}

// The first label starts at its tick, the last ends at it, the others are centred on theirs.
Align LabelAlign(int index, int last)
{
    return index == 0 ? Align::Left : index == last ? Align::Right : Align::Centre;
}

void Outline(const SplPaintContext& c, const Scale& scale)
{
    c.painter.setPen(kSplWhite);
    c.painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom sides one pixel beyond the given size, so the - 1
    // keeps the outline inside the box.
    c.painter.drawRect(scale.box.left, scale.box.top, scale.box.Width() - 1,
                       scale.box.Height() - 1);
}

// The scale is chosen from the held maximum and not from the current value, so it does not jump
// back and forth with the readings.
double HoldOf(int item, const SplWindowState& state)
{
    return item == kSplPeak ? state.values.peakMax : state.values.lmaxSinceReset;
}

}  // namespace

bool SplRulerPainter::IsRulerItem(int item)
{
    return item == kSplLmax || item == kSplLmin || item == kSplLevel || item == kSplPeak;
}

// A hold of 99.0 needs 100 and gets it, while 99.5 needs 100.5 and moves the top to 110. The limit
// of 1000 ends the loop for absurdly large or infinite input.
double SplRulerPainter::LevelScaleTop(double hold)
{
    double top = -100.0;
    while (top < hold + 1.0 && top < 1000.0) {
        top += 10.0;
    }
    return std::max(top, 100.0);
}

// A hold of 104.3 gives a scale from 10 to 110. The strip must be at least 12 pixels wide, because
// the box loses 5 on each side and the clamps below need 2 more.
void SplRulerPainter::PaintLevel(const SplPaintContext& c, const Edges& strip, int item)
{
    const SplWindowState& state = c.state;
    const Scale scale = PrepareStrip(c, strip);
    const double top = LevelScaleTop(HoldOf(item, state));
    const double bottom = top - kLevelRange;
    const bool peak = item == kSplPeak;
    const double warning = peak ? state.peakWarning : state.lmaxWarning;
    const double value = SplItemTexts::Level(item, state);
    const int ticks = static_cast<int>(kLevelRange / 10.0);
    for (int i = 0; i <= ticks; ++i) {
        const int x = scale.X(bottom + 10.0 * i, bottom, kLevelRange);
        Tick(c, scale, x);
        c.DrawAbove(c.tiny, PrintfNumber("%.0lf", bottom + 10.0 * i), x, scale.LabelBottom(),
                    LabelAlign(i, ticks), kSplWhite);
    }
    // The unit stands in the gap between the last two labels.
    const int lastGapCentre = (scale.X(top - 10.0, bottom, kLevelRange) + scale.box.right) / 2;
    const QString letters = VuMeterPainter::WeightingLetters(peak ? state.values.peakWeighting
                                                                  : state.values.weighting);
    c.DrawAbove(c.tiny, QStringLiteral("dB") + letters, lastGapCentre, scale.LabelBottom(),
                Align::Centre, kSplWhite);
    Outline(c, scale);
    const QColor alarm = c.scheme.Entry(SplColourScheme::kAlarm);
    // A warning level at or above the top gets no mark, and one below the bottom sticks to the
    // left edge. The upper bound leaves room for the mark's two pixels.
    if (warning < top) {
        const int x =
            std::clamp(scale.X(warning, bottom, kLevelRange), scale.box.left, scale.box.right - 2);
        c.Fill({x, scale.box.top + 1, x + 2, scale.box.bottom - 1}, alarm);
    }
    // The bar stays inside the outline. A value at or below the bottom of the scale leaves it with
    // no width, and then neither bar nor number is drawn.
    const int barRight =
        std::clamp(scale.X(value, bottom, kLevelRange), scale.box.left + 1, scale.box.right - 1);
    const Edges bar{scale.box.left + 1, scale.box.top + 1, barRight, scale.box.bottom - 1};
    const bool alarmed = c.overload || value >= warning;
    c.Fill(bar, alarmed ? alarm : c.scheme.Entry(SplColourScheme::kLabel));
    if (bar.Width() > 0) {
        const QString text = PrintfNumber("%.1lf", value);
        const int width = c.tiny.TextWidth(text);
        const int left = std::clamp(bar.CentreX() - width / 2, bar.left, bar.right - width);
        c.DrawBelow(c.tiny, text, std::max(left, bar.left),
                    bar.top + (bar.Height() - c.tiny.mHeight) / 2, Align::Left,
                    c.scheme.Background(c.overload));
    }
}

// The target is the middle of the scale: a target of 99 gives ticks at 79, 89, 99, 109 and 119.
void SplRulerPainter::PaintRemaining(const SplPaintContext& c, const Edges& strip)
{
    const SplWindowState& state = c.state;
    const RemainingLeqValues& remaining = state.remaining;
    const Scale scale = PrepareStrip(c, strip);
    const double target = remaining.targetLeq;
    const double bottom = target - kRemainingHalfRange;
    const double range = 2.0 * kRemainingHalfRange;
    const double targetWhole = std::trunc(target);
    for (int i = 0; i <= 40; i += 10) {
        const double value = bottom + i;
        const int x = scale.X(value, bottom, range);
        Tick(c, scale, x);
        // The ticks are 10 dB apart, so no more than one can share the target's whole part. For a
        // target of 99 the middle label reads "> 99 <".
        const char* format = std::trunc(value) == targetWhole ? "> %.0lf <" : "%.0lf";
        c.DrawAbove(c.tiny, PrintfNumber(format, value), x, scale.LabelBottom(),
                    LabelAlign(i / 10, 4), kSplWhite);
    }
    const int lastGapCentre =
        (scale.X(bottom + 30.0, bottom, range) + scale.X(bottom + 40.0, bottom, range)) / 2;
    c.DrawAbove(c.tiny,
                QStringLiteral("Remaining L%1eq")
                    .arg(VuMeterPainter::WeightingLetters(state.values.weighting)),
                lastGapCentre, scale.LabelBottom(), Align::Centre, kSplWhite);
    Outline(c, scale);
    // A Leq more than 20 dB from the target stops at the edge of the box.
    const auto clampX = [&scale](int x) {
        return std::clamp(x, scale.box.left + 1, scale.box.right - 1);
    };
    const int targetX = clampX(scale.X(target, bottom, range));
    const int currentX = clampX(scale.X(remaining.currentLeq, bottom, range));
    // The running test comes first, so an idle measurement is grey on either side of the target. A
    // Leq equal to the target is not over it.
    const QColor colour = !remaining.running              ? kSplGrey
                          : remaining.currentLeq > target ? kRemainingOver
                                                          : kRemainingUnder;
    // The bar reaches from the target to the Leq so far, which may lie on either side, hence min
    // and max.
    c.Fill({std::min(targetX, currentX), scale.box.top + 1, std::max(targetX, currentX),
            scale.box.bottom},
           colour);
    // The box is 1.5 letters high, so a quarter letter above the text centres it.
    c.DrawBelow(c.tiny, PrintfNumber("%.1lf", remaining.currentLeq), scale.box.CentreX(),
                scale.box.top + 1 + c.tiny.mHeight / 4, Align::Centre, kSplWhite);
}

}  // namespace quorvant
