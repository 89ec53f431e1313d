#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include "display/VuMeterState.h"

class QPainter;

namespace quorvant {

// Paints the level meter: readouts at the top, below them the bar with its scale, warning marks,
// hold and peak-hold marks.
class VuMeterPainter {
public:
    static const QColor kBackground;
    static const QColor kOverloadBackground;
    static const QColor kWarningColour;
    static const QColor kLeqWarningColour;
    static const QColor kReadoutColour;
    static const QColor kFrameColour;

    // Paints into `area` and returns the scale rectangle (empty when the area only has room for
    // the readouts), which the widget keeps for its mouse handling.
    static QRect Paint(QPainter& painter, const QRect& area, const VuMeterState& state);

    // "97.3", "100": one decimal below 100 dB, none from 100 dB on.
    static QString ReadoutText(double level);
    // "A", "C", "Z", ... by the program's weighting code.
    static QString WeightingLetters(int code);
    // Height the three readouts take; below it the bar needs more than 29 pixels.
    static int ReadoutsHeight();
    // The ramp colour of one bar row.
    static QColor BarRowColour(int y, int y12, int interiorTop, int interiorBottom);

private:
    static int PaintReadouts(QPainter& painter, const QRect& area, const VuMeterState& state);
    static QRect PaintScaleFrame(QPainter& painter, const QRect& area, int top);
    static void PaintScale(QPainter& painter, const QRect& scale, const VuMeterState& state);
    static void PaintWarningMarks(QPainter& painter, const QRect& scale, const VuMeterState& state);
    static void PaintBar(QPainter& painter, const QRect& scale, const VuMeterState& state);
    static void PaintHoldMarks(QPainter& painter, const QRect& scale, const VuMeterState& state);
};

}  // namespace quorvant
