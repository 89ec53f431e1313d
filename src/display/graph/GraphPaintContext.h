#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "display/graph/PlotMapping.h"
#include "report/ReportFont.h"

namespace quorvant {

// What every step of one graph draw shares: the painter, the device's font sizing, the plot
// geometry and the size of "M" in the 9-point label font that spaces the axes.
struct GraphPaintContext {
    GraphPaintContext(QPainter& p, const FontScale& s, const PlotMapping& m)
        : painter(p),
          scale(s),
          mapping(m),
          labelFont(ReportFont(9, true, s)),
          mWidth(QFontMetrics(labelFont).horizontalAdvance(QLatin1Char('M'))),
          mHeight(QFontMetrics(labelFont).height())
    {
    }

    QFont Font(double points) const { return ReportFont(points, true, scale); }
    bool Printing() const { return scale.printing; }
    // The area curves and marks may paint in: inside the frame's top-left line.
    void ClipToPlot() const
    {
        const PixelRect& p = mapping.Plot();
        painter.setClipRect(p.left + 1, p.top + 1, p.Width() - 1, p.Height() - 1);
    }

    QPainter& painter;
    FontScale scale;
    PlotMapping mapping;
    QFont labelFont;
    int mWidth;
    int mHeight;
};

}  // namespace quorvant
