#pragma once

#include <QFont>

namespace quorvant {

// How point sizes become pixels on the device being drawn: screen text is drawn two points
// larger than printed text, and a print preview surface is scaled so that its points count
// against 12 instead of 72.
struct FontScale {
    int dpiY = 96;  // vertical resolution of the device
    bool printing = false;
    bool preview = false;  // honoured only while printing
};

// Character height in pixels of a font of `points` on the device (rounded to nearest).
int FontPixelHeight(double points, const FontScale& scale);

// The bold (or regular) Arial of the reports and graphs at that height.
QFont ReportFont(double points, bool bold, const FontScale& scale);

}  // namespace quorvant
