#pragma once

#include "display/SplPaintContext.h"

namespace quorvant {

// The two horizontal rulers of the SPL window: a 100 dB level scale with a bar for one level
// item, and a 40 dB scale around the remaining-Leq target with the Leq so far.
class SplRulerPainter {
public:
    // LXFmax, LXFmin, LXF and LCpeak can be shown on the level ruler.
    static bool IsRulerItem(int item);
    // The top of the level scale for a held level: the first multiple of 10 from -100 up that is
    // not below hold + 1, and at least 100.
    static double LevelScaleTop(double hold);

    static void PaintLevel(const SplPaintContext& c, const Edges& strip, int item);
    static void PaintRemaining(const SplPaintContext& c, const Edges& strip);
};

}  // namespace quorvant
