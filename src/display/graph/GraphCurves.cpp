#include "display/graph/GraphCurves.h"

#include <QFontMetrics>
#include <algorithm>
#include <type_traits>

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

// Walks the visible records and hands each (x, y) on; `value(i)` is the plotted level of record
// i, `count` how many records have one.
template <class Record, class Value, class Sink>
void ForEachVisiblePoint(const std::vector<Record>& records, std::size_t count,
                         const GraphPaintContext& ctx, const VisibleTimeBounds& bounds, Value value,
                         Sink sink)
{
    count = std::min(count, records.size());
    for (std::size_t i = 0; i < count; ++i) {
        const double time = records[i].time;
        if (bounds.Contains(time)) {
            sink(ctx.mapping.X(time), ctx.mapping.Y(value(i)));
        }
    }
}

template <class Record, class Sink>
void ForEachCurvePoint(const CLeqData& log, const std::vector<Record>& records,
                       const GraphPaintContext& ctx, const VisibleTimeBounds& bounds,
                       const CurveStyle& curve, Sink sink)
{
    const std::size_t n = records.size();
    auto field = [&](auto member) {
        ForEachVisiblePoint(
            records, n, ctx, bounds, [&](std::size_t i) { return double(records[i].*member); },
            sink);
    };
    auto series = [&](const std::vector<float>& values) {
        ForEachVisiblePoint(
            records, values.size(), ctx, bounds, [&](std::size_t i) { return double(values[i]); },
            sink);
    };
    switch (curve.value) {
        case CurveValue::MinLevel:
            return field(&Record::minLevel);
        case CurveValue::MaxLevel:
            return field(&Record::maxLevel);
        case CurveValue::Level:
            return field(&Record::level);
        case CurveValue::Peak:
            return field(&Record::peak);
        case CurveValue::PeriodLeq:
            return field(&Record::periodLeq);
        case CurveValue::SessionLeq:
            return field(&Record::sessionLeq);
        case CurveValue::RollingLeq:
            return series(log.RollingSeries());
        case CurveValue::ZoomedLeq:
            return series(log.SpanSeries());
        case CurveValue::BandPeriodLeq:
            return series(log.BandPeriodSeries(curve.band));
        case CurveValue::BandSessionLeq:
            if constexpr (std::is_same_v<Record, OctaveLogRecord>) {
                ForEachVisiblePoint(
                    records, n, ctx, bounds,
                    [&](std::size_t i) { return double(records[i].bandSessionLeq[curve.band]); },
                    sink);
            }
            return;
    }
}

template <class Sink>
void ForEachPoint(const CLeqData& log, const GraphPaintContext& ctx,
                  const VisibleTimeBounds& bounds, const CurveStyle& curve, Sink sink)
{
    if (log.IsOctave()) {
        ForEachCurvePoint(log, log.OctaveRecords(), ctx, bounds, curve, sink);
    } else {
        ForEachCurvePoint(log, log.Records(), ctx, bounds, curve, sink);
    }
}

}  // namespace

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

std::vector<QPoint> CurvePoints(const CLeqData& log, const GraphPaintContext& ctx,
                                const VisibleTimeBounds& bounds, const CurveStyle& curve)
{
    if (curve.penStyle != Qt::SolidLine) {
        std::vector<QPoint> points;
        ForEachPoint(log, ctx, bounds, curve, [&](int x, int y) { points.emplace_back(x, y); });
        return points;
    }
    CurveReduction reduction;
    ForEachPoint(log, ctx, bounds, curve, [&](int x, int y) { reduction.Add(x, y); });
    return reduction.Finish();
}

namespace {

// Solid curves go out as separate segments, each painting both its end pixels: then the pixels
// of a path are the union of its segments' pixels, whatever turns it makes, which is what lets a
// reduced path paint exactly what the full one paints. Styled curves keep one path so their dash
// pattern runs on along it.
void DrawPath(QPainter& painter, const std::vector<QPoint>& points, const std::vector<QLine>& lines)
{
    if (lines.empty()) {
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    } else {
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
}

std::vector<QLine> SegmentsOf(const std::vector<QPoint>& points)
{
    std::vector<QLine> lines;
    lines.reserve(points.size());
    for (std::size_t i = 1; i < points.size(); ++i) {
        lines.emplace_back(points[i - 1], points[i]);
    }
    return lines;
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
    const std::vector<QLine> lines =
        curve.penStyle == Qt::SolidLine ? SegmentsOf(points) : std::vector<QLine>{};
    const int width = ctx.Printing() ? curve.printWidth : curve.screenWidth;
    const QPoint shifts[] = {{1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < width; ++k) {
        for (const QPoint& shift : shifts) {
            painter.save();
            painter.translate(shift + QPoint(k, k));
            DrawPath(painter, points, lines);
            painter.restore();
        }
    }
    painter.restore();
}

void DrawCurve(const CLeqData& log, const GraphPaintContext& ctx, const VisibleTimeBounds& bounds,
               const CurveStyle& curve)
{
    DrawCurvePolyline(ctx, CurvePoints(log, ctx, bounds, curve), curve);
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
    const QString star = QStringLiteral("*");
    const int width = metrics.horizontalAdvance(star);
    const int height = metrics.height();
    const std::size_t count = log.RecordCount();
    for (std::size_t i = 0; i < count; ++i) {
        const LogRecord record = log.BroadbandRecord(i);
        if (record.overload == 0 || !bounds.Contains(record.time)) {
            continue;
        }
        const int x = ctx.mapping.X(record.time);
        const int bottom = ctx.mapping.Y(record.maxLevel) + height / 2;
        painter.drawText(QRect(x - width / 2, bottom - height, width + 1, height),
                         Qt::AlignHCenter | Qt::AlignBottom | Qt::TextDontClip, star);
    }
    painter.restore();
}

}  // namespace quorvant
