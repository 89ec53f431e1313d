#pragma once

#include <cstdint>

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

}  // namespace quorvant
