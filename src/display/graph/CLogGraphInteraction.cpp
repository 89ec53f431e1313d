/*
 * Turns presses, moves and releases on the graph into zoom spans and dB scale tops, and a pixel
 * column into read-out texts. The free functions do the arithmetic from the values passed in,
 * while the class keeps the drag state between events and hands the results to the page. Press
 * picks the kind of drag, Move updates the rectangle or rescales the axis at once, and Release
 * applies a zoom and ends the drag.
 */
#include "display/graph/CLogGraphInteraction.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "display/graph/CLogFrame.h"
#include "display/graph/LogGraphSettings.h"
#include "leq/CLeqData.h"
#include "leq/LogInfoRecord.h"

namespace quorvant {

namespace {

// How far outside the plot a press still counts as on it, in pixels.
constexpr int kSlack = 8;
constexpr double kEndMargin = 20.0;
constexpr int kAxisTenths = 10;
constexpr double kTopLimitLow = -100.0;
constexpr double kTopLimitHigh = 200.0;
constexpr double kTopSnaps[] = {60, 70, 80, 90, 100, 110, 120, 130, 140, 160};

// The whole seconds of t, down to a multiple of 5.
double WholeFive(double t)
{
    // 47.9 becomes 47, then 45.
    const double whole = std::trunc(t);
    return whole - std::fmod(whole, 5.0);
}

long RoundHalfAway(double v)
{
    return std::lround(v);
}

// Index of the first record at or after `time`, or the record count when none is.
std::size_t FirstRecordFrom(const CLeqData& log, double time)
{
    const std::size_t count = log.RecordCount();
    // Halving needs the records in time order; otherwise the scan below takes the first match in
    // stored order.
    if (log.RecordTimesAscending()) {
        std::size_t low = 0;
        std::size_t high = count;
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            (log.RecordTime(mid) < time ? low : high) = mid + (log.RecordTime(mid) < time ? 1 : 0);
        }
        return low;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (log.RecordTime(i) >= time) {
            return i;
        }
    }
    return count;
}

}  // namespace

double PlotGeometry::PxPerSec() const
{
    const double span = timeEnd - timeStart;
    // An empty span gives 0, which makes TimeAt return timeStart rather than divide by it.
    return span > 0.0 ? (right - left) / span : 0.0;
}

double PlotGeometry::TimeAt(int x) const
{
    const double pxPerSec = PxPerSec();
    return pxPerSec > 0.0 ? timeStart + (x - left) / pxPerSec : timeStart;
}

// The release point only picks the outcome; the span comes from the anchor and the corner, which
// Move last set.
DragOutcome ZoomFromDrag(const PlotGeometry& plot, QPoint anchor, QPoint corner, QPoint release,
                         double lastRecordTime, double firstDuration)
{
    if (release.x() < anchor.x() || release.y() < anchor.y()) {
        return {DragOutcome::Kind::Cancel, {}};
    }
    if (release.x() == anchor.x()) {
        return {};
    }
    const double t1 = plot.TimeAt(std::min(anchor.x(), corner.x()));
    const double t2 = plot.TimeAt(std::max(anchor.x(), corner.x()));
    const double w = firstDuration >= 1.0 ? firstDuration : 1.0;
    // With t1 = 47.9, t2 = 93.2 and the last record at 600, the zoom runs from 45 to 90. With t1 =
    // 597 the start is pulled back from 595 to 580. The end is worked out from the final start, so
    // a drag inside one 5 s step still spans w.
    const double start = std::min(WholeFive(t1), lastRecordTime - kEndMargin);
    const double end = std::max(start + w, WholeFive(t2));
    return {DragOutcome::Kind::Zoom, {start, end}};
}

std::optional<double> DraggedScaleTop(double startTop, int startY, int y, double span,
                                      int plotHeight)
{
    // Dragging up lowers the top. With startTop 120, span 80 and height 400, moving up 100 pixels
    // is 2.5 tenths, rounded to 3; three steps of 8 dB give 96, which snaps to 100. Less than half
    // a tenth gives no value.
    const double tenth = plotHeight / double(kAxisTenths);
    const int d = startY - y;
    const long k = tenth > 0.0 ? RoundHalfAway(std::abs(d) / tenth) : 0;
    if (k < 1) {
        return std::nullopt;
    }
    const double step = span / kAxisTenths;
    double top = d > 0 ? startTop - double(k) * step : startTop + double(k) * step;
    top = std::clamp(top, kTopLimitLow, kTopLimitHigh);
    for (const double snap : kTopSnaps) {
        if (snap >= top) {
            return snap;
        }
    }
    // Tops above 160 have no snap and stay as computed, up to 200.
    return top;
}

Readout ReadoutAt(const CLeqData& log, const PlotGeometry& plot, int x, int guideline)
{
    Readout readout;
    // Cut to whole seconds, so pointing at 12.8 still finds a record at 12.
    const double t = std::trunc(plot.TimeAt(x));
    std::string clock;
    log.FormatTime(clock, static_cast<std::uint32_t>(std::max(t, 0.0)), false, true, 0);
    readout.time = QStringLiteral("t: %1").arg(QString::fromStdString(clock));
    const std::size_t i = FirstRecordFrom(log, t);
    if (i >= log.RecordCount()) {
        return readout;
    }
    const LogRecord record = log.BroadbandRecord(i);
    const auto dB = [](double v) { return QString::asprintf("%.1f", v); };
    readout.hasRecord = true;
    readout.leq = QStringLiteral("Leq: ") + dB(record.sessionLeq);
    readout.second = guideline == kGuidelineBritish || guideline == kGuidelineBritishIndustrial
                         ? QStringLiteral("pLeq: ") + dB(record.periodLeq)
                         : QStringLiteral("Lmax: ") + dB(record.maxLevel);
    readout.peak = QStringLiteral("LCpk: ") + dB(record.peak);
    return readout;
}

// --- CLogGraphInteraction ----------------------------------------------------------------------

PlotGeometry CLogGraphInteraction::Geometry() const
{
    const PixelRect& p = m_frame.PlotRect();
    return {p.left, p.right, m_frame.TimeStart(), m_frame.TimeEnd()};
}

int CLogGraphInteraction::ClampX(int x) const
{
    const PixelRect& p = m_frame.PlotRect();
    return std::min(std::max(x, p.left), p.right);
}

bool CLogGraphInteraction::OnPlot(QPoint at) const
{
    const PixelRect& p = m_frame.PlotRect();
    return at.x() >= p.left - kSlack && at.x() <= p.right + kSlack && at.y() >= p.top - kSlack &&
           at.y() <= p.bottom;
}

bool CLogGraphInteraction::OnAxis(QPoint at) const
{
    const PixelRect& p = m_frame.PlotRect();
    // This overlaps the slack left of the plot. Press tests the plot first, so a zoom wins there
    // unless the log has fewer than two records.
    return at.x() < p.left && at.y() >= p.top - kSlack && at.y() < p.bottom + kSlack;
}

CLogGraphInteraction::Drag CLogGraphInteraction::Press(QPoint at)
{
    m_drag = Drag::None;
    const PixelRect& p = m_frame.PlotRect();
    if (m_frame.Log().RecordCount() >= 2 && OnPlot(at)) {
        m_anchor = {ClampX(at.x()), std::max(at.y(), p.top)};
        // The corner starts 4 pixels off so that a rectangle shows before the first move.
        m_corner = {ClampX(at.x() + 4), std::max(at.y() + 4, p.top)};
        m_drag = Drag::Zoom;
    } else if (OnAxis(at)) {
        m_dragStartY = at.y();
        m_dragStartTop = m_frame.TopDb();
        m_drag = Drag::Axis;
    }
    return m_drag;
}

void CLogGraphInteraction::Move(QPoint at, int clientHeight)
{
    const PixelRect& p = m_frame.PlotRect();
    if (m_drag == Drag::Zoom) {
        m_corner = {ClampX(at.x()), std::min(std::max(at.y(), p.top), p.bottom)};
        return;
    }
    if (m_drag != Drag::Axis) {
        return;
    }
    const int y = std::clamp(at.y(), 0, std::max(clientHeight - 1, 0));
    // Counts from the top at the press, not the current one, so repeated moves do not add up.
    const std::optional<double> top = DraggedScaleTop(
        m_dragStartTop, m_dragStartY, y, m_frame.TopDb() - m_frame.BottomDb(), p.Height());
    if (top && *top != m_frame.TopDb()) {
        m_frame.ChangeScale(static_cast<int>(RoundHalfAway(*top)), m_frame.Settings().scaleRange);
    }
}

void CLogGraphInteraction::Release(QPoint at)
{
    // Cleared before the page changes, so no path leaves a drag behind and Rubber is already
    // empty. An axis drag needs nothing more, as Move has rescaled the page.
    const Drag drag = std::exchange(m_drag, Drag::None);
    if (drag != Drag::Zoom) {
        return;
    }
    const CLeqData& log = m_frame.Log();
    const std::size_t count = log.RecordCount();
    // Guards count - 1, which would wrap on an empty log.
    if (count == 0) {
        return;
    }
    const DragOutcome outcome =
        ZoomFromDrag(Geometry(), m_anchor, m_corner, at, log.RecordTime(count - 1),
                     log.BroadbandRecord(0).duration);
    if (outcome.kind == DragOutcome::Kind::Cancel) {
        m_frame.Unzoom();
    } else if (outcome.kind == DragOutcome::Kind::Zoom) {
        m_frame.Zoom(outcome.span.start, outcome.span.end);
    }
}

bool CLogGraphInteraction::DoubleClickOnAxis(QPoint at)
{
    if (at.x() < 0 || !OnAxis(at)) {
        return false;
    }
    const LogGraphSettings& s = m_frame.Settings();
    // -1 stands for automatic. The click counts as handled even when both values were automatic
    // already.
    if (s.scaleTop != -1 || s.scaleRange != -1) {
        m_frame.ChangeScale(-1, -1);
    }
    return true;
}

QRect CLogGraphInteraction::Rubber() const
{
    if (m_drag != Drag::Zoom) {
        return {};
    }
    return QRect(m_anchor, m_corner).normalized();
}

}  // namespace quorvant
