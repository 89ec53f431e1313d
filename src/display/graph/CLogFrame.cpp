/*
 * Draws a sound level log as a graph and runs the page's zoom, scale, export and report operations
 * on it. Operations change settings or the log and then ask for a repaint through a callback; the
 * next Draw works out scale, time window and visible records afresh. What a draw finds stays in
 * members for mouse read-outs, and m_reportPage carries the live flag and visible range to the
 * reports, which bring them up to date before they start. Loading and resetting wait for the log
 * lock, whereas drawing only tries it.
 */
#include "display/graph/CLogFrame.h"

#include <QPaintDevice>
#include <cmath>

#include "core/CMutex.h"
#include "core/IMessageSink.h"
#include "display/graph/GraphCurves.h"
#include "display/graph/GraphPaintContext.h"
#include "display/graph/GraphScale.h"
#include "display/graph/LogFrameRegistry.h"
#include "display/graph/LogFrameText.h"
#include "leq/CLeqData.h"
#include "leq/LiveLogTypes.h"
#include "report/LegendStrip.h"
#include "report/PrintedReport.h"
#include "report/TextExportFile.h"

namespace quorvant {

namespace {

constexpr int kGuidelineGerman = 4;
const QColor kScreenBackground(220, 230, 255);

// Enters the lock only when no other thread holds it, and leaves it at the end of the scope.
class TryLockGuard {
public:
    explicit TryLockGuard(const CMutex& mutex) : m_mutex(mutex), m_locked(mutex.TryLock()) {}
    // Unlocks only what the constructor really locked; otherwise a failed attempt would release a
    // lock held by another thread.
    ~TryLockGuard()
    {
        if (m_locked) {
            m_mutex.Unlock();
        }
    }
    TryLockGuard(const TryLockGuard&) = delete;
    TryLockGuard& operator=(const TryLockGuard&) = delete;
    bool Locked() const { return m_locked; }

private:
    const CMutex& m_mutex;
    bool m_locked;
};

// The 96 dpi fallback keeps font scaling usable when the painter has no device or the device
// reports no positive resolution.
int DeviceDpiY(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device != nullptr && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
}

}  // namespace

// The log and its lock are kept as references and must outlive the page; a null `liveLog` means
// the page is never live. m_writers is built from m_reportPage, so that member has to stay
// declared before it.
CLogFrame::CLogFrame(CLeqData& log, const CMutex& logLock, const ILiveLog* liveLog)
    : m_log(log), m_lock(logLock), m_liveLog(liveLog), m_reportPage(log), m_writers(m_reportPage)
{
    // -1 marks a percentile as having no value, as in DrawPage.
    m_percentiles.fill(-1.0);
}

void CLogFrame::SetScaleListener(std::function<void(int, int)> listener)
{
    m_scaleListener = std::move(listener);
}

bool CLogFrame::LoadSettings()
{
    const bool complete = LoadLogFrameSettings(m_settings, m_log.CurrentInfo());
    // The listener is told even if loading reports false, because m_settings is what the page
    // draws with in either case.
    TellScale();
    return complete;
}

bool CLogFrame::SaveSettings() const
{
    return SaveLogFrameSettings(m_settings, m_log.CurrentInfo());
}

const LogInfoRecord& CLogFrame::InfoInForce() const
{
    // Depends on the `live` flag in m_reportPage, which is brought up to date by draws, log
    // changes and reports, not by this call.
    return ReportSource(m_reportPage);
}

bool CLogFrame::IsLive() const
{
    return m_liveLog != nullptr && m_liveLog->IsLive();
}

void CLogFrame::Draw(QPainter& painter, const PixelRect& rect, bool printing, bool preview)
{
    const QColor background = printing ? QColor(Qt::white) : kScreenBackground;
    const TryLockGuard lock(m_lock);
    FillPixelRect(painter, rect, background);
    // On this early return the plot rectangle, scale and percentiles keep the values of the last
    // complete draw, so hit tests still have something consistent to use.
    if (!lock.Locked()) {
        return;
    }
    m_printing = printing;
    // Preview counts only together with printing; a screen draw clears both flags.
    m_preview = printing && preview;
    painter.save();
    DrawPage(painter, rect, FontScale{DeviceDpiY(painter), m_printing, m_preview});
    painter.restore();
}

void CLogFrame::DrawPage(QPainter& painter, const PixelRect& rect, const FontScale& scale)
{
    // The live flag must be current before anything below asks ReportSource for the record in
    // force.
    SyncReportPage();
    // The legend comes first because the plot area is what it leaves over, and the axis strip and
    // the mapping are both built from that area.
    m_plot = DrawLegendStrip(painter, rect, scale);
    m_axis = {0, m_plot.top, m_plot.left, m_plot.bottom};
    // Scale and time window must be settled before the context is created, since its mapping is
    // made from them.
    ApplyDbScale();
    const TimeWindow window = CurrentTimeWindow();
    m_timeStart = window.start;
    m_timeEnd = window.end;
    const GraphPaintContext ctx(painter, scale,
                                PlotMapping(m_plot, m_topDb, m_bottomDb, m_timeStart, m_timeEnd));
    const std::int32_t guideline = ReportSource(m_reportPage).guideline;

    DrawPlotFrame(ctx);
    // The bands are painted before the grid, warning lines and curves so that these stay visible
    // on top.
    if (guideline == kGuidelineGerman) {
        DrawGuideline4Bands(ctx);
    }
    DrawDbGridAndLabels(ctx, m_topDb, m_bottomDb, m_grid);
    DrawWarningLines(ctx, WarningLevelsInForce());
    DrawTimeAxis(ctx, m_log, window, m_grid);
    // A live window that starts after 0 has moved past the beginning of the log, and the arrow
    // says so. A zoomed page is left out because its start was chosen.
    if (IsLive() && !m_zoomed && m_timeStart > 0.0) {
        DrawEarlierDataArrow(ctx);
    }

    const VisibleTimeBounds bounds = VisibleBoundsOf(m_timeStart, m_timeEnd);
    // Stored before the summary boxes are drawn, because they take this range as input.
    m_reportPage.zoom = VisibleRecords(m_log, m_timeStart, m_timeEnd, m_zoomed);
    const std::size_t count = m_log.RecordCount();
    const VisibleColumns columns = VisibleColumnsOf(m_log, ctx, bounds);
    // A curve needs two records to join, whereas the summary and overload marks below need only
    // one.
    if (count >= 2) {
        const LogInfoRecord& info = ReportSource(m_reportPage);
        const CurveConditions conditions{
            guideline, m_log.HighestPeak() > m_log.HighestMaxLevel(),
            m_log.IsOctave() && guideline == kGuidelineBritishIndustrial &&
                info.guidelineParams.britishIndustrial.octaveLogging != 0,
            info.guidelineParams.britishIndustrial.bandFlags};
        DrawCurves(m_log, ctx, columns, ShownCurves(m_settings, conditions));
    }
    // Cleared first so that an empty log does not leave the percentiles of an earlier draw behind.
    m_percentiles.fill(-1.0);
    if (count >= 1) {
        const SummaryInputs inputs{&ReportSource(m_reportPage), IsLive(), m_reportPage.zoom,
                                   &columns};
        m_percentiles = DrawSummaryBoxes(m_log, ctx, m_settings, inputs);
        DrawOverloadMarks(m_log, ctx, bounds);
    }
}

PixelRect CLogFrame::DrawLegendStrip(QPainter& painter, const PixelRect& rect,
                                     const FontScale& scale)
{
    // Uses the same comparison as the curve conditions in DrawPage; change both together, or the
    // legend and the curves may disagree about the peak.
    const bool peakAboveMax = m_log.HighestPeak() > m_log.HighestMaxLevel();
    const LegendCurves curves{m_settings.showMin,
                              m_settings.showMax,
                              m_settings.showAve,
                              m_settings.showRolling,
                              m_settings.showPeriod,
                              m_settings.showSession,
                              m_zoomed && m_settings.showZoomed,
                              m_settings.showPeak && peakAboveMax};
    const LegendVariant variant = LegendVariantFor(ReportSource(m_reportPage).guideline);
    return DrawLegend(painter, rect, scale, m_reportPage, curves, variant);
}

void CLogFrame::ApplyDbScale()
{
    const DbScale scale =
        ComputeDbScale({m_log.HighestLevel(), m_log.LowestLevel(), m_log.HighestPeak(),
                        m_settings.showPeak, m_settings.scaleTop, m_settings.scaleRange});
    m_topDb = scale.top;
    m_bottomDb = scale.bottom;
    // The range actually used is written back to the settings. The listener hears of it only when
    // it changed, so ordinary repaints do not notify it.
    if (scale.scaleRangeChanged) {
        m_settings.scaleRange = scale.scaleRange;
        TellScale();
    }
}

TimeWindow CLogFrame::CurrentTimeWindow() const
{
    const std::size_t count = m_log.RecordCount();
    // The time of the last record stands for the length of the log, with 0 for an empty one.
    return ComputeTimeWindow({m_zoomed, m_zoomStart, m_zoomEnd, IsLive(),
                              m_settings.visibleTimeWhileLog, count,
                              count > 0 ? double(m_log.RecordTime(count - 1)) : 0.0});
}

WarningLevels CLogFrame::WarningLevelsInForce() const
{
    // A finished log is shown with the warning levels stored in it. The page's own levels apply
    // while recording or while there are no records.
    if (!IsLive() && m_log.RecordCount() > 0) {
        const LogInfoRecord& info = m_log.LogInfo();
        return {info.lmaxWarningLevel, info.leqWarningLevel, info.peakWarningLevel};
    }
    return m_warnings;
}

void CLogFrame::SyncReportPage()
{
    m_reportPage.live = IsLive();
}

// The reported range is what the graph shows now, not what the last paint happened to see.
void CLogFrame::SyncReportRange()
{
    SyncReportPage();
    const TimeWindow window = CurrentTimeWindow();
    m_reportPage.zoom = VisibleRecords(m_log, window.start, window.end, m_zoomed);
}

bool CLogFrame::LoadLog(const std::string& path, bool& noData)
{
    if (IsLive()) {
        return false;
    }
    bool loaded = false;
    {
        // Unlike Draw, this waits for the lock. The zoom is dropped even if loading fails, since
        // its span belonged to the previous log.
        const CMutexLocker lock(m_lock);
        m_zoomed = false;
        loaded = m_log.Load(path, noData);
        SyncReportPage();
        m_reportPage.zoom = WholeLogView(m_log);
    }
    // Runs after the locked scope has ended, so the repaint and refresh callbacks can take the log
    // lock themselves.
    AfterLogChange();
    return loaded;
}

bool CLogFrame::Reset()
{
    if (IsLive()) {
        return false;
    }
    {
        const CMutexLocker lock(m_lock);
        m_log.Reset();
        m_zoomed = false;
        SyncReportPage();
        m_reportPage.zoom = WholeLogView(m_log);
    }
    AfterLogChange();
    return true;
}

void CLogFrame::SetWarningLevels(double lmaxWarning, double leqWarning, double peakWarning)
{
    // These levels show only while WarningLevelsInForce picks them, so with a finished log the
    // graph may not change.
    m_warnings = {lmaxWarning, leqWarning, peakWarning};
    Repaint();
}

void CLogFrame::SetScaleTop(int topDb)
{
    // Does not tell the scale listener, unlike ChangeScale; only a range adjusted by the next draw
    // does that.
    m_settings.scaleTop = topDb;
    Repaint();
}

void CLogFrame::SetScaleRange(int rangeDb)
{
    m_settings.scaleRange = rangeDb;
    Repaint();
}

void CLogFrame::ChangeScale(int scaleTop, int scaleRange)
{
    m_settings.scaleTop = scaleTop;
    m_settings.scaleRange = scaleRange;
    TellScale();
    Repaint();
}

void CLogFrame::SetVisibleTimeWhileLog(int seconds)
{
    m_settings.visibleTimeWhileLog = seconds;
    Repaint();
}

void CLogFrame::SetGridVisible(bool visible)
{
    m_grid = visible;
    Repaint();
}

bool CLogFrame::Zoom(double start, double end)
{
    // The finiteness tests are needed because any comparison with NaN is false, so `start >= end`
    // alone would let NaN through.
    if (!std::isfinite(start) || !std::isfinite(end) || start >= end) {
        return false;
    }
    m_zoomed = true;
    m_zoomStart = start;
    m_zoomEnd = end;
    Repaint();
    return true;
}

void CLogFrame::Unzoom()
{
    // Only the flag is cleared: ZoomStart and ZoomEnd still return the old span.
    m_zoomed = false;
    Repaint();
}

bool CLogFrame::ExportLog(const std::string& path, bool zoomOnly, std::uint32_t reportInterval,
                          bool tabSeparated)
{
    // The range is worked out anew because the zoom may have changed, or a live log grown, since
    // the last paint.
    SyncReportRange();
    if (ExportTextFile(m_writers.ForExport(), path, {zoomOnly, reportInterval, tabSeparated})) {
        return true;
    }
    if (m_messages != nullptr) {
        m_messages->ShowError("Failed to export the log!\n\nTip: Try to save on another drive.");
    }
    return false;
}

void CLogFrame::PrintLogReport(QPainter& painter, const PixelRect& area, int& bottom, bool compact,
                               bool printing, bool preview, ReportTableRows* rows)
{
    // Both flags are kept because PrintLogReportContinuation has no such parameters and builds its
    // font scale from them, so this method must run first for a report.
    m_printing = printing;
    m_preview = printing && preview;
    SyncReportRange();
    painter.save();
    bottom = PrintReport(painter, area, m_reportPage,
                         {compact, FontScale{DeviceDpiY(painter), m_printing, m_preview}}, rows);
    painter.restore();
}

void CLogFrame::PrintLogReportContinuation(QPainter& painter, const PixelRect& area, int& bottom,
                                           ReportTableRows& rows)
{
    SyncReportRange();
    painter.save();
    bottom = PrintReportContinuation(painter, area, m_reportPage,
                                     {false, FontScale{DeviceDpiY(painter), m_printing, m_preview}},
                                     rows);
    painter.restore();
}

bool CLogFrame::GetLiveLeqs(double& periodLeq, double& rollingLeq) const
{
    if (m_liveLog != nullptr) {
        return m_liveLog->GetLiveLeqs(periodLeq, rollingLeq);
    }
    periodLeq = -200.0;
    rollingLeq = -200.0;
    return false;
}

std::string CLogFrame::FormatLogDateTime(std::int64_t time, bool withDate, bool withTime,
                                         int style) const
{
    // For 0 the time is the log's start plus, when zoomed, the offset of the first visible record,
    // rounded down to five seconds: 1000002 + 61 = 1000063 becomes 1000060. Other times are
    // formatted unrounded.
    if (time == 0) {
        const std::int64_t first = m_reportPage.zoom.firstVisibleTime;
        time = std::int64_t{m_log.Header().startTime} + (m_zoomed && first > 0 ? first : 0);
        time -= time % 5;
    }
    return FormatLogDateTimeText(time, withDate, withTime, style);
}

std::string CLogFrame::FormatShortDuration(std::uint32_t seconds)
{
    // The namespace qualifier is essential: without it the name would find this member and recurse
    // forever.
    return quorvant::FormatShortDuration(seconds);
}

void CLogFrame::Repaint() const
{
    // Callbacks are optional, and calling an empty std::function would throw.
    if (m_repaint) {
        m_repaint();
    }
}

void CLogFrame::AfterLogChange() const
{
    Repaint();
    if (m_refresh) {
        m_refresh();
    }
}

void CLogFrame::TellScale() const
{
    if (m_scaleListener) {
        // Passes the settings, where -1 stands for automatic, not the limits computed for the last
        // draw.
        m_scaleListener(m_settings.scaleTop, m_settings.scaleRange);
    }
}

}  // namespace quorvant
