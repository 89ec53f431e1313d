#pragma once

#include <cstdint>

class QPainter;

namespace quorvant {

class CLeqData;
struct GraphPaintContext;
struct TimeWindow;

struct WarningLevels {
    double lmax = 115.0;
    double leq = 100.0;
    double peak = 135.0;
};

// The parts of the graph that do not depend on the curves shown, in the order they are painted.
void DrawPlotFrame(const GraphPaintContext& ctx);
// The red and yellow bands of the German guideline above 99 and 95 dB.
void DrawGuideline4Bands(const GraphPaintContext& ctx);
void DrawDbGridAndLabels(const GraphPaintContext& ctx, double topDb, double bottomDb, bool grid);
void DrawWarningLines(const GraphPaintContext& ctx, const WarningLevels& levels);
void DrawTimeAxis(const GraphPaintContext& ctx, const CLeqData& log, const TimeWindow& window,
                  bool grid);
// The arrow that says earlier records of a live log are off to the left.
void DrawEarlierDataArrow(const GraphPaintContext& ctx);

// A line of the painter's pen at x from y1 to y2 - 1 (none when y2 <= y1), as
// QPainter::drawLine paints it.
void VerticalLine(QPainter& painter, int x, int y1, int y2);

}  // namespace quorvant
