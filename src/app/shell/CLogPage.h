#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "leq/CLeqData.h"
#include "leq/LiveLogTypes.h"
#include "report/ExportRequest.h"
#include "report/ReportPage.h"

namespace quorvant {

class CLiveLog;
class CLogFrame;
class CLogFrameWidget;
class IMessageSink;
struct Readout;

// Page 0 of the tab view: the log graph of the engine's live log. The live log is also where a
// log chosen for viewing is loaded, so the page shows whatever that log holds: the running
// session, a loaded file, a finished session or nothing.
//
// The engine (and with it the live log) can be rebuilt; the page then rebinds its graph to the
// new log, keeping its display settings and the log that was shown.
class CLogPage : public QWidget, private ILiveLogObserver {
    Q_OBJECT

public:
    using ScaleListener = std::function<void(int scaleTop, int scaleRange)>;

    explicit CLogPage(IMessageSink& messages, QWidget* parent = nullptr);
    ~CLogPage() override;

    // The live log's observer must be this page for live records to be drawn as they arrive.
    ILiveLogObserver& LiveLogObserver() { return *this; }
    // Binds the graph to `liveLog` (null: the engine is about to go); saves the display
    // settings of the old binding and loads them for the new one.
    void Attach(CLiveLog* liveLog);

    void SetScaleListener(ScaleListener listener);
    // Where the graph's read-outs go: status bar pane id and text.
    void SetPaneWriter(std::function<void(int pane, const QString& text)> writer);
    void SetLogInformationRefresh(std::function<void()> refresh);

    // Replaces the shown log; on false `noData` tells whether the file held no usable record.
    bool LoadLog(const std::string& path, bool& noData);
    void CloseLog();
    // A session started or ended: a loaded log gives way to the live one.
    void ShowLive(bool live);
    bool HasLoadedRecords() const;
    // The file of the log on show: the running one, a loaded one or a finished session still
    // drawn; empty when the page shows no log.
    std::string ShownLogPath() const;
    bool LoadedHasWeather() const;
    // Whether the log on show, the running one or a loaded one, holds weather data.
    bool ShownHasWeather() const;
    // The log the page draws (an empty one until the engine exists).
    CLeqData& Log();
    bool IsZoomed() const;
    // The text export of the shown log; the graph tells the user when it fails.
    bool ExportLog(const std::string& path, const ExportRequest& request,
                   const ReportOptions& options);

    void SetScaleTop(int topDb);
    void SetScaleRange(int rangeDb);
    void SetVisibleTimeWhileLog(int seconds);
    int VisibleTimeWhileLog() const;
    void SetWarningLevels(double lmaxWarning, double leqWarning, double peakWarning);

    CLogFrame* Frame() const { return m_frame.get(); }
    QWidget* GraphWidget() const;

private:
    // ILiveLogObserver: the recording operations report each change.
    void Repaint() override;
    void RefreshLogInformation() override;
    void CorrectionsApplied(double leqCorrection, double levelCorrection) override;
    void LiveLogStarted() override;

    void Detach();
    void BuildFrame(CLiveLog& liveLog);
    void ShowReadout(const Readout& readout);
    void ClearReadouts();
    // The hidden correction change of a running log: right Shift + right Alt + double click.
    void ChangeCorrection();

    IMessageSink& m_messages;
    CLiveLog* m_liveLog = nullptr;
    std::unique_ptr<CLogFrame> m_frame;
    CLogFrameWidget* m_widget = nullptr;
    CLeqData m_noLog;
    std::string m_loadedPath;
    bool m_loaded = false;
    // Records can arrive several times a second; one repaint covers them all.
    QTimer m_repaintTimer;
    ScaleListener m_scaleListener;
    std::function<void()> m_refresh;
    std::function<void(int, const QString&)> m_setPane;
};

}  // namespace quorvant
