#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

#include "display/SplWindowState.h"

class QPainter;

namespace quorvant {

// What a paint leaves for the window's mouse handling and its remaining-Leq panel.
struct SplPaintResult {
    QRect resetButton;                    // the "Reset Peaks" button
    std::optional<QPoint> panelPosition;  // where the panel goes, when it is shown
    int panelRoom = 0;                    // its width up to the lower area's right edge
    int lineHeight = 0;                   // of the information and remaining-Leq lines
    bool rulerDrawn = false;
    bool footerDrawn = false;
};

// Paints the SPL window: two big value boxes, up to seven labelled lines, the information and
// remaining-Leq blocks, the ruler, the overload banner and the footer. Every size follows the
// width of the area, so the digits fill a maximised window.
class SplWindowPainter {
public:
    // Pixel heights of the four bold fonts for an area `width` pixels wide at `dpi`.
    struct FontSizes {
        int big;
        int medium;
        int small;
        int tiny;
    };
    static FontSizes Sizes(int width, int weighting, int dpi);
    static QFont BoldArial(int pixels);

    static SplPaintResult Paint(QPainter& painter, const QRect& area, const SplWindowState& state);
};

}  // namespace quorvant
