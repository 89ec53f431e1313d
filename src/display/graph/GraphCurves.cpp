#include "display/graph/GraphCurves.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "display/graph/ColumnSpanBands.h"
#include "display/graph/CurveReduction.h"
#include "display/graph/GraphPaintContext.h"
#include "display/graph/LogGraphSettings.h"
#include "leq/CLeqData.h"
#include "leq/LogInfoRecord.h"
#include "report/LegendStrip.h"

namespace quorvant {

namespace {

const QColor kOverloadRed(220, 0, 0);

CurveStyle Solid(CurveValue value, QColor colour, int screenWidth, int printWidth)
{
    return {value, 0, colour, screenWidth, printWidth, Qt::SolidLine};
}

void AddBandCurves(std::vector<CurveStyle>& curves, const LogGraphSettings& settings,
                   const CurveConditions& conditions)
{
    if (!conditions.octaveBands || conditions.bandFlags == nullptr) {
        return;
    }
    for (int band = 1; band < kBandCount; ++band) {
        if (conditions.bandFlags[band] != 0 && settings.octavePeriod[band]) {
            curves.push_back(
                {CurveValue::BandPeriodLeq, band, OctaveBandColour(band), 2, 4, Qt::DashLine});
        }
    }
    for (int band = 1; band < kBandCount; ++band) {
        if (conditions.bandFlags[band] != 0 && settings.octaveSession[band]) {
            curves.push_back(
                {CurveValue::BandSessionLeq, band, OctaveBandColour(band), 2, 4, Qt::DotLine});
        }
    }
}

// The plotted levels of one curve with the log's summary of them, when it is up to date.
struct CurveSource {
    LevelColumn column;
    const LevelPyramid* pyramid;

    std::size_t Count() const { return column.Count(); }
    double operator()(std::size_t i) const { return column(i); }
    LevelRange RangeOf(std::size_t first, std::size_t last) const
    {
        return pyramid != nullptr ? pyramid->Range(column, first, last)
                                  : ScanLevelRange(column, first, last);
    }
    void Prefetch(const ColumnRun& run) const
    {
        if (pyramid != nullptr && run.last < Count()) {
            pyramid->Prefetch(column, run.first, run.last);
        }
    }
};

CurveSource SourceOf(const CLeqData& log, const CurveStyle& curve)
{
    return {LevelColumnOf(log, curve.value, curve.band),
            log.LevelSummary().PyramidFor(log, curve.value, curve.band)};
}

// Every visible point, for styled curves.
std::vector<QPoint> EveryPoint(const GraphPaintContext& ctx, const VisibleColumns& columns,
                               const CurveSource& value)
{
    std::vector<QPoint> points;
    for (const ColumnRun& run : columns) {
        for (std::size_t i = run.first; i <= run.last && i < value.Count(); ++i) {
            points.emplace_back(run.x, ctx.mapping.Y(value(i)));
        }
    }
    return points;
}

// Per column only the entry, the highest and lowest level and the exit: a level maps to a pixel
// row monotonically, so the extremes of the levels are the extremes of the rows.
void AddColumnExtremes(const GraphPaintContext& ctx, const ColumnRun& run, const CurveSource& value,
                       CurveReduction& reduction)
{
    if (run.first >= value.Count()) {
        return;
    }
    const std::size_t last = std::min(run.last, value.Count() - 1);
    const LevelRange range = value.RangeOf(run.first, last);
    const PlotMapping& m = ctx.mapping;
    reduction.Add(run.x, m.Y(value(run.first)));
    reduction.Add(run.x, m.Y(range.highest));
    reduction.Add(run.x, m.Y(range.lowest));
    reduction.Add(run.x, m.Y(value(last)));
}

// With ascending times the columns never decrease along the records, so a column's run ends at
// the first record of a later column, found by search: the cost follows columns, not records.
// Records come at a steady rate, so the previous run's length is tried first; a right guess costs
// two probes, a wrong one a galloping search from it.
template <class Record>
VisibleColumns AscendingColumnsOf(const RecordList<Record>& records, const GraphPaintContext& ctx,
                                  const RecordRange& range)
{
    VisibleColumns columns;
    const auto end = records.begin() + static_cast<std::ptrdiff_t>(range.end);
    auto first = records.begin() + static_cast<std::ptrdiff_t>(range.begin);
    std::ptrdiff_t previousRun = 1;
    while (first != end) {
        const int x = ctx.mapping.X(first->time);
        const auto inColumn = [&ctx, x](const Record& record) {
            return ctx.mapping.X(record.time) <= x;
        };
        const std::ptrdiff_t remaining = end - first;
        const std::ptrdiff_t guess = std::min(previousRun, remaining);
        // first[low] lies in the column; first[high] does not, or high is the end.
        std::ptrdiff_t low = 0;
        std::ptrdiff_t high = guess - 1;
        if (inColumn(first[guess - 1])) {
            low = guess - 1;
            high = guess;
            for (std::ptrdiff_t step = 1; high < remaining && inColumn(first[high]); step *= 2) {
                low = high;
                high = std::min(high + step, remaining);
            }
        }
        const auto next = std::partition_point(first + low + 1, first + high, inColumn);
        columns.push_back({x, static_cast<std::size_t>(first - records.begin()),
                           static_cast<std::size_t>(next - records.begin()) - 1});
        previousRun = next - first;
        first = next;
    }
    return columns;
}

template <class Record>
VisibleColumns ColumnsOf(const RecordList<Record>& records, const GraphPaintContext& ctx,
                         const VisibleTimeBounds& bounds, const RecordRange& range)
{
    if (range.exact) {
        return AscendingColumnsOf(records, ctx, range);
    }
    VisibleColumns columns;
    bool inRun = false;
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const double time = records[i].time;
        if (!bounds.Contains(time)) {
            inRun = false;
            continue;
        }
        const int x = ctx.mapping.X(time);
        if (inRun && columns.back().x == x) {
            columns.back().last = i;
        } else {
            columns.push_back({x, i, i});
            inRun = true;
        }
    }
    return columns;
}

template <class Record>
void OverloadMarksOf(const RecordList<Record>& records, const std::vector<std::size_t>& overloaded,
                     const GraphPaintContext& ctx, const VisibleTimeBounds& bounds, int width,
                     int height)
{
    const QString star = QStringLiteral("*");
    for (const std::size_t i : overloaded) {
        const Record& record = records[i];
        if (!bounds.Contains(record.time)) {
            continue;
        }
        const int x = ctx.mapping.X(record.time);
        const int bottom = ctx.mapping.Y(record.maxLevel) + height / 2;
        ctx.painter.drawText(QRect(x - width / 2, bottom - height, width + 1, height),
                             Qt::AlignHCenter | Qt::AlignBottom | Qt::TextDontClip, star);
    }
}

template <class Record>
void MarkGaps(const RecordList<Record>& records, VisibleColumns& columns)
{
    for (std::size_t r = 1; r < columns.size(); ++r) {
        const Record& before = records[columns[r - 1].last];
        const Record& after = records[columns[r].first];
        columns[r].gapBefore =
            RecordsMissingBetween(before.time, before.duration, after.time, after.duration);
    }
}

// The columns in stretches without gaps, each drawn as curves of its own.
std::vector<VisibleColumns> StretchesOf(const VisibleColumns& columns)
{
    std::vector<VisibleColumns> stretches(1);
    for (const ColumnRun& run : columns) {
        if (run.gapBefore && !stretches.back().empty()) {
            stretches.emplace_back();
        }
        stretches.back().push_back(run);
    }
    return stretches;
}

}  // namespace

bool RecordsMissingBetween(double beforeTime, double beforeDuration, double afterTime,
                           double afterDuration)
{
    const double interval = std::max(beforeDuration, 1.0);
    return afterTime - std::max(afterDuration, 0.0) - beforeTime > 2.0 * interval;
}

std::vector<CurveStyle> ShownCurves(const LogGraphSettings& settings,
                                    const CurveConditions& conditions)
{
    const bool periods = conditions.guideline == kGuidelineBritish ||
                         conditions.guideline == kGuidelineBritishIndustrial;
    std::vector<CurveStyle> curves;
    if (settings.showMin) {
        curves.push_back(Solid(CurveValue::MinLevel, QColor(0, 160, 160), 1, 2));
    }
    if (settings.showMax) {
        curves.push_back(Solid(CurveValue::MaxLevel, QColor(220, 0, 0), 1, 2));
    }
    if (settings.showAve) {
        curves.push_back(Solid(CurveValue::Level, QColor(255, 0, 255), 1, 2));
    }
    if (settings.showPeak && conditions.peakAboveMax) {
        curves.push_back(Solid(CurveValue::Peak, QColor(128, 64, 0), 1, 2));
    }
    if (settings.showRolling && periods) {
        curves.push_back(Solid(CurveValue::RollingLeq, QColor(0, 160, 0), 2, 3));
    }
    if (settings.showPeriod && periods) {
        curves.push_back(Solid(CurveValue::PeriodLeq, QColor(96, 96, 255), 2, 3));
    }
    AddBandCurves(curves, settings, conditions);
    if (settings.showSession) {
        curves.push_back(Solid(CurveValue::SessionLeq, QColor(0, 0, 192), 3, 5));
    }
    return curves;
}

CurveStyle ZoomedLeqCurve()
{
    return Solid(CurveValue::ZoomedLeq, QColor(0, 128, 192), 3, 5);
}

VisibleColumns VisibleColumnsOf(const CLeqData& log, const GraphPaintContext& ctx,
                                const VisibleTimeBounds& bounds)
{
    const RecordRange range = VisibleRange(log, bounds);
    VisibleColumns columns;
    if (log.IsOctave()) {
        columns = ColumnsOf(log.OctaveRecords(), ctx, bounds, range);
        MarkGaps(log.OctaveRecords(), columns);
    } else {
        columns = ColumnsOf(log.Records(), ctx, bounds, range);
        MarkGaps(log.Records(), columns);
    }
    return columns;
}

std::vector<std::vector<QPoint>> CurvesPoints(const CLeqData& log, const GraphPaintContext& ctx,
                                              const VisibleColumns& columns,
                                              const std::vector<CurveStyle>& curves)
{
    std::vector<std::vector<QPoint>> points(curves.size());
    std::vector<CurveSource> sources;
    for (const CurveStyle& curve : curves) {
        sources.push_back(SourceOf(log, curve));
    }
    // Column by column across all solid curves: a column's records are read from memory once
    // and stay in cache for the other curves.
    std::vector<CurveReduction> reductions(curves.size());
    // A column of a long log reads a few blocks and entries far from the previous column's: they
    // are asked for a few columns ahead so that they arrive while earlier columns are worked on.
    constexpr std::size_t kColumnsAhead = 3;
    for (std::size_t r = 0; r < columns.size(); ++r) {
        const ColumnRun& run = columns[r];
        if (r + kColumnsAhead < columns.size()) {
            for (const CurveSource& source : sources) {
                source.Prefetch(columns[r + kColumnsAhead]);
            }
        }
        for (std::size_t c = 0; c < curves.size(); ++c) {
            if (curves[c].penStyle == Qt::SolidLine) {
                AddColumnExtremes(ctx, run, sources[c], reductions[c]);
            }
        }
    }
    for (std::size_t c = 0; c < curves.size(); ++c) {
        points[c] = curves[c].penStyle == Qt::SolidLine ? reductions[c].Finish()
                                                        : EveryPoint(ctx, columns, sources[c]);
    }
    return points;
}

std::vector<QPoint> CurvePoints(const CLeqData& log, const GraphPaintContext& ctx,
                                const VisibleColumns& columns, const CurveStyle& curve)
{
    return CurvesPoints(log, ctx, columns, {curve}).front();
}

void DrawCurves(const CLeqData& log, const GraphPaintContext& ctx, const VisibleColumns& columns,
                const std::vector<CurveStyle>& curves)
{
    for (const VisibleColumns& stretch : StretchesOf(columns)) {
        const std::vector<std::vector<QPoint>> points = CurvesPoints(log, ctx, stretch, curves);
        for (std::size_t c = 0; c < curves.size(); ++c) {
            DrawCurvePolyline(ctx, points[c], curves[c]);
        }
    }
}

namespace {

// A solid curve split into what paints its pixels. Every segment paints both its end pixels, so
// the pixels of a path are the union of its segments' pixels whatever turns it makes; that is what
// lets a reduced path paint exactly what the full one paints. A run of vertical segments in one
// column paints one unbroken stretch of that column, which a rectangle fill paints at memory speed
// where the line stroker would walk it pixel by pixel, once per turn.
struct SolidStrokes {
    std::vector<QLine> lines;
    std::vector<QRect> columnSpans;
};

SolidStrokes StrokesOf(const std::vector<QPoint>& points)
{
    SolidStrokes strokes;
    strokes.lines.reserve(points.size());
    strokes.columnSpans.reserve(points.size() / 2);
    int spanTop = 0;
    int spanBottom = 0;
    bool inSpan = false;
    auto endSpan = [&](int x) {
        if (inSpan) {
            strokes.columnSpans.emplace_back(QPoint(x, spanTop), QPoint(x, spanBottom));
            inSpan = false;
        }
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPoint& from = points[i - 1];
        const QPoint& to = points[i];
        if (from.x() != to.x()) {
            endSpan(from.x());
            strokes.lines.emplace_back(from, to);
            continue;
        }
        if (!inSpan) {
            spanTop = spanBottom = from.y();
            inSpan = true;
        }
        spanTop = std::min(spanTop, to.y());
        spanBottom = std::max(spanBottom, to.y());
    }
    if (!points.empty()) {
        endSpan(points.back().x());
    }
    return strokes;
}

// The column spans of every shifted copy of a curve of width `width`, as one set of spans: a copy
// shifted by (1, 0) and (1, 1) covers one span of the next column, with the copy shifted by
// (0, 1) below. Spans of one column that touch or overlap are joined, so each pixel is filled
// once however many copies and neighbours cover it. One opaque colour without antialiasing paints
// the same pixels in any order, so filling the joined spans once equals filling every copy.
std::vector<QRect> ShiftedColumnSpans(const std::vector<QRect>& spans, int width)
{
    struct Span {
        int x;
        int top;
        int bottom;
    };
    std::vector<Span> shifted;
    shifted.reserve(spans.size() * 2 * static_cast<std::size_t>(width));
    for (const QRect& span : spans) {
        const int x = span.left();
        for (int k = 0; k < width; ++k) {
            shifted.push_back({x + 1 + k, span.top() + k, span.bottom() + k + 1});
            shifted.push_back({x + k, span.top() + k + 1, span.bottom() + k + 1});
        }
    }
    std::sort(shifted.begin(), shifted.end(),
              [](const Span& a, const Span& b) { return a.x != b.x ? a.x < b.x : a.top < b.top; });
    std::vector<QRect> joined;
    joined.reserve(shifted.size());
    for (std::size_t i = 0; i < shifted.size();) {
        Span run = shifted[i++];
        while (i < shifted.size() && shifted[i].x == run.x && shifted[i].top <= run.bottom + 1) {
            run.bottom = std::max(run.bottom, shifted[i++].bottom);
        }
        joined.emplace_back(QPoint(run.x, run.top), QPoint(run.x, run.bottom));
    }
    return joined;
}

}  // namespace

void DrawCurvePolyline(const GraphPaintContext& ctx, const std::vector<QPoint>& points,
                       const CurveStyle& curve)
{
    if (points.size() < 2) {
        return;
    }
    QPainter& painter = ctx.painter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBackgroundMode(Qt::TransparentMode);
    ctx.ClipToPlot();
    QPen pen(curve.colour, 0, curve.penStyle);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // Styled curves keep one path so their dash pattern runs on along it.
    const bool solid = curve.penStyle == Qt::SolidLine;
    const SolidStrokes strokes = solid ? StrokesOf(points) : SolidStrokes{};
    const int width = ctx.Printing() ? curve.printWidth : curve.screenWidth;
    const QPoint shifts[] = {{1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < width; ++k) {
        for (const QPoint& shift : shifts) {
            painter.save();
            painter.translate(shift + QPoint(k, k));
            if (solid) {
                painter.drawLines(strokes.lines.data(), static_cast<int>(strokes.lines.size()));
            } else {
                painter.drawPolyline(points.data(), static_cast<int>(points.size()));
            }
            painter.restore();
        }
    }
    if (solid) {
        for (const QRect& span :
             BandedColumnSpans(ShiftedColumnSpans(strokes.columnSpans, width))) {
            painter.fillRect(span, curve.colour);
        }
    }
    painter.restore();
}

void DrawCurve(const CLeqData& log, const GraphPaintContext& ctx, const VisibleColumns& columns,
               const CurveStyle& curve)
{
    DrawCurves(log, ctx, columns, {curve});
}

void DrawOverloadMarks(const CLeqData& log, const GraphPaintContext& ctx,
                       const VisibleTimeBounds& bounds)
{
    QPainter& painter = ctx.painter;
    painter.save();
    ctx.ClipToPlot();
    const QFont font = ctx.Font(20);
    painter.setFont(font);
    painter.setPen(kOverloadRed);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QLatin1Char('*'));
    if (log.IsOctave()) {
        OverloadMarksOf(log.OctaveRecords(), log.OverloadedRecords(), ctx, bounds, width,
                        metrics.height());
    } else {
        OverloadMarksOf(log.Records(), log.OverloadedRecords(), ctx, bounds, width,
                        metrics.height());
    }
    painter.restore();
}

}  // namespace quorvant
