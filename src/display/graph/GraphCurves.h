#pragma once

#include <QColor>
#include <QPoint>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "leq/LevelColumn.h"
#include "report/ZoomState.h"

namespace quorvant {

class CLeqData;
struct GraphPaintContext;
struct LogGraphSettings;

// What a curve plots for each record.
using CurveValue = LevelValue;

struct CurveStyle {
    CurveValue value;
    int band;  // 1..10 for the band curves
    QColor colour;
    int screenWidth;
    int printWidth;
    Qt::PenStyle penStyle;
};

// What decides which curves a draw shows besides the user's flags.
struct CurveConditions {
    std::int32_t guideline = 0;
    bool peakAboveMax = false;
    bool octaveBands = false;                 // octave records under British Industrial
    const std::uint8_t* bandFlags = nullptr;  // the log information's band flags, 11 of them
};

// The curves the settings and conditions show, in drawing order, without the zoomed Leq curve
// (which the summary draws).
std::vector<CurveStyle> ShownCurves(const LogGraphSettings& settings,
                                    const CurveConditions& conditions);
CurveStyle ZoomedLeqCurve();

// The visible records grouped by the pixel column they fall in: runs of consecutive records with
// one x. Worked out once per draw and shared by every curve.
struct ColumnRun {
    int x;
    std::size_t first;
    std::size_t last;  // inclusive
    // Records are missing for more than two intervals between the previous run and this one:
    // the curves break here instead of joining across time that was not measured.
    bool gapBefore = false;
};
using VisibleColumns = std::vector<ColumnRun>;

// True when the time between record `before` and the start of record `after` (its time less its
// duration) is longer than two of `before`'s intervals.
bool RecordsMissingBetween(double beforeTime, double beforeDuration, double afterTime,
                           double afterDuration);

VisibleColumns VisibleColumnsOf(const CLeqData& log, const GraphPaintContext& ctx,
                                const VisibleTimeBounds& bounds);

// The points of one curve for the visible records, reduced per pixel column when the pen is
// solid (a dash pattern follows the path's length, so styled curves keep every point).
std::vector<QPoint> CurvePoints(const CLeqData& log, const GraphPaintContext& ctx,
                                const VisibleColumns& columns, const CurveStyle& curve);

// The curve through the points drawn 3 x width times, shifted right, right-down and down
// by 1..width pixels, so a curve of width 1 never paints its exact positions.
void DrawCurvePolyline(const GraphPaintContext& ctx, const std::vector<QPoint>& points,
                       const CurveStyle& curve);

// Points of several curves at once, in their order.
std::vector<std::vector<QPoint>> CurvesPoints(const CLeqData& log, const GraphPaintContext& ctx,
                                              const VisibleColumns& columns,
                                              const std::vector<CurveStyle>& curves);
// The curves in their order.
void DrawCurves(const CLeqData& log, const GraphPaintContext& ctx, const VisibleColumns& columns,
                const std::vector<CurveStyle>& curves);

void DrawCurve(const CLeqData& log, const GraphPaintContext& ctx, const VisibleColumns& columns,
               const CurveStyle& curve);

// A red "*" above the maximum of every visible overloaded record.
void DrawOverloadMarks(const CLeqData& log, const GraphPaintContext& ctx,
                       const VisibleTimeBounds& bounds);

}  // namespace quorvant
