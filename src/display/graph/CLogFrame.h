#pragma once

#include <QPainter>
#include <cstdint>
#include <functional>
#include <string>

#include "display/graph/GraphAxes.h"
#include "display/graph/GraphSummary.h"
#include "display/graph/LogGraphSettings.h"
#include "report/CReportWriters.h"
#include "report/PixelRect.h"
#include "report/PrintedReport.h"
#include "report/ReportFont.h"
#include "report/ReportPage.h"

namespace quorvant {

class CLeqData;
class CMutex;
class ILiveLog;
class IMessageSink;
struct LogInfoRecord;
struct TimeWindow;

// The log graph page: draws one level log as levels over time with its legend strip, scale,
// warning lines, summary and percentile boxes, keeps the page's display settings, and offers the
// page operations the main view and the reports call.
//
// The page does not own the log: it is handed the log object it shows (a loaded log, or the
// engine's live log) with the lock that guards it, and, for a live log, the recording interface
// that tells whether a session writes into it now.
class CLogFrame {
public:
    CLogFrame(CLeqData& log, const CMutex& logLock, const ILiveLog* liveLog = nullptr);
    CLogFrame(const CLogFrame&) = delete;
    CLogFrame& operator=(const CLogFrame&) = delete;

    // --- Who hears about changes -----------------------------------------------------------
    void SetRepaintCallback(std::function<void()> repaint) { m_repaint = std::move(repaint); }
    void SetLogInformationRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }
    // The meter toolbar's Scale Top and Scale Range fields follow the page.
    void SetScaleListener(std::function<void(int scaleTop, int scaleRange)> listener);
    void SetMessageSink(IMessageSink* sink) { m_messages = sink; }
    // Asks whoever shows the page to paint it again.
    void Repaint() const;

    // --- Settings --------------------------------------------------------------------------
    // Reads the page's values from the registry (the current log information among them) and
    // tells the scale listener the scale in force.
    bool LoadSettings();
    bool SaveSettings() const;
    LogGraphSettings& Settings() { return m_settings; }
    const LogGraphSettings& Settings() const { return m_settings; }

    // --- Drawing ---------------------------------------------------------------------------
    // Draws the whole page into `rect`. Never waits for the log lock: when another thread holds
    // it only the background is filled, and the next paint draws the page.
    void Draw(QPainter& painter, const PixelRect& rect, bool printing, bool preview);

    // --- Page operations --------------------------------------------------------------------
    // Refused (false, nothing changes) while a log session writes into the log.
    bool LoadLog(const std::string& path, bool& noData);
    bool Reset();
    void SetWarningLevels(double lmaxWarning, double leqWarning, double peakWarning);
    void SetScaleTop(int topDb);      // -1 = automatic
    void SetScaleRange(int rangeDb);  // -1 = automatic
    void SetVisibleTimeWhileLog(int seconds);
    void SetGridVisible(bool visible);
    bool IsGridVisible() const { return m_grid; }
    // Zoom to [start, end] seconds since log start; false for an empty or reversed span.
    bool Zoom(double start, double end);
    void Unzoom();
    bool IsZoomed() const { return m_zoomed; }
    double ZoomStart() const { return m_zoomStart; }
    double ZoomEnd() const { return m_zoomEnd; }
    // A scale the user set on the graph itself: stored, told to the scale listener, repainted.
    void ChangeScale(int scaleTop, int scaleRange);

    // Writes the text export of the log's guideline to `path`; on failure the partial file is
    // gone and the user is told.
    bool ExportLog(const std::string& path, bool zoomOnly, std::uint32_t reportInterval,
                   bool tabSeparated);

    // The printed report of the log's guideline under the graph of a printed page, drawn into
    // `area`; `bottom` gets the y just below it. A zoomed page reports its zoomed range.
    // `rows`, when given, tells what of a table too long for the area was drawn;
    // `PrintLogReportContinuation` draws the rest on the further pages, as much as each holds.
    void PrintLogReport(QPainter& painter, const PixelRect& area, int& bottom, bool compact,
                        bool printing, bool preview, ReportTableRows* rows = nullptr);
    void PrintLogReportContinuation(QPainter& painter, const PixelRect& area, int& bottom,
                                    ReportTableRows& rows);

    // The live period and rolling Leq while a British session runs; else -200 dB each and false.
    bool GetLiveLeqs(double& periodLeq, double& rollingLeq) const;

    // `time` 0 means the start of what the page shows. `style` is a guideline id.
    std::string FormatLogDateTime(std::int64_t time, bool withDate, bool withTime, int style) const;
    static std::string FormatShortDuration(std::uint32_t seconds);

    const CLeqData& Log() const { return m_log; }
    // Held while the log is read beyond a draw (a live log grows meanwhile).
    const CMutex& LogLock() const { return m_lock; }
    // The log information record whose guideline and octave bands the page follows.
    const LogInfoRecord& InfoInForce() const;

    // --- What the last draw found (for mouse hit tests and read-outs) ------------------------
    bool IsLive() const;
    const PixelRect& PlotRect() const { return m_plot; }
    const PixelRect& AxisRect() const { return m_axis; }
    double TopDb() const { return m_topDb; }
    double BottomDb() const { return m_bottomDb; }
    double TimeStart() const { return m_timeStart; }
    double TimeEnd() const { return m_timeEnd; }
    std::int64_t FirstVisibleRecordTime() const { return m_reportPage.zoom.firstVisibleTime; }
    std::int64_t LastVisibleRecordTime() const { return m_reportPage.zoom.lastVisibleTime; }
    const PercentileValues& LastPercentiles() const { return m_percentiles; }
    ReportPage& Page() { return m_reportPage; }

private:
    void DrawPage(QPainter& painter, const PixelRect& rect, const FontScale& scale);
    PixelRect DrawLegendStrip(QPainter& painter, const PixelRect& rect, const FontScale& scale);
    void ApplyDbScale();
    TimeWindow CurrentTimeWindow() const;
    WarningLevels WarningLevelsInForce() const;
    void SyncReportPage();
    void SyncReportRange();
    void AfterLogChange() const;
    void TellScale() const;

    CLeqData& m_log;
    const CMutex& m_lock;
    const ILiveLog* m_liveLog;
    ReportPage m_reportPage;
    CReportWriters m_writers;
    LogGraphSettings m_settings;
    WarningLevels m_warnings;
    bool m_grid = true;
    bool m_zoomed = false;
    double m_zoomStart = 0.0;
    double m_zoomEnd = 0.0;
    bool m_printing = false;
    bool m_preview = false;

    PixelRect m_plot;
    PixelRect m_axis;
    double m_topDb = 0.0;
    double m_bottomDb = 0.0;
    double m_timeStart = 0.0;
    double m_timeEnd = 0.0;
    PercentileValues m_percentiles{};

    std::function<void()> m_repaint;
    std::function<void()> m_refresh;
    std::function<void(int, int)> m_scaleListener;
    IMessageSink* m_messages = nullptr;
};

}  // namespace quorvant
