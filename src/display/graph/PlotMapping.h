#pragma once

#include <algorithm>
#include <cmath>

#include "report/PixelRect.h"

namespace quorvant {

// From levels and record times to the plot's pixels.
class PlotMapping {
public:
    PlotMapping(const PixelRect& plot, double topDb, double bottomDb, double timeStart,
                double timeEnd)
        : m_plot(plot),
          m_bottomDb(bottomDb),
          m_timeStart(timeStart),
          m_pxPerDb(Scale(plot.Height(), topDb - bottomDb)),
          m_pxPerSec(Scale(plot.Width(), timeEnd - timeStart))
    {
    }

    int X(double time) const { return m_plot.left + Round((time - m_timeStart) * m_pxPerSec); }
    int Y(double level) const { return m_plot.bottom - Round((level - m_bottomDb) * m_pxPerDb); }

    const PixelRect& Plot() const { return m_plot; }
    double PxPerDb() const { return m_pxPerDb; }
    double PxPerSec() const { return m_pxPerSec; }

    // Half away from zero. A damaged record (NaN, 1e30 dB) lands far outside the plot instead of
    // overflowing.
    static int Round(double value)
    {
        if (std::isnan(value)) {
            return kFar;
        }
        return static_cast<int>(std::lround(std::clamp(value, -double(kFar), double(kFar))));
    }

private:
    static constexpr int kFar = 1 << 20;

    // A log whose records all share one time has no time span; its points stack at the left.
    static double Scale(int pixels, double span) { return span > 0.0 ? pixels / span : 0.0; }

    PixelRect m_plot;
    double m_bottomDb;
    double m_timeStart;
    double m_pxPerDb;
    double m_pxPerSec;
};

}  // namespace quorvant
