#include "app/shell/CLogPage.h"

#include <QVBoxLayout>

#include "app/dialogs/CChangeCorrection.h"

#include "core/CMutex.h"
#include "core/IMessageSink.h"
#include "display/graph/CLogFrame.h"
#include "display/graph/CLogFrameWidget.h"
#include "leq/CLiveLog.h"
#include "leq/LogInfoRecord.h"

namespace quorvant {
namespace {

// Long enough to gather the changes of one acquisition step, short enough to look immediate.
constexpr int kRepaintDelayMs = 100;
// Status bar panes of the read-outs: time, Leq, period Leq or Lmax, LCpeak.
constexpr int kReadoutPanes[] = {61500, 61501, 61502, 61516};

}  // namespace

CLogPage::CLogPage(IMessageSink& messages, QWidget* parent) : QWidget(parent), m_messages(messages)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_repaintTimer.setSingleShot(true);
    m_repaintTimer.setInterval(kRepaintDelayMs);
    connect(&m_repaintTimer, &QTimer::timeout, this, [this] {
        if (m_widget != nullptr) {
            m_widget->LogChanged();
        }
    });
}

CLogPage::~CLogPage()
{
    Detach();
}

void CLogPage::Attach(CLiveLog* liveLog)
{
    Detach();
    if (liveLog == nullptr) {
        return;
    }
    BuildFrame(*liveLog);
    if (m_loaded) {
        // A rebuilt engine starts with an empty log; the file that was shown is shown again.
        bool noData = false;
        m_loaded = m_frame->LoadLog(m_loadedPath, noData);
    }
    if (!m_loaded && !m_frame->IsLive()) {
        // A new log has never been emptied, so it would claim to have started in 1970.
        m_frame->Reset();
    }
}

void CLogPage::Detach()
{
    m_repaintTimer.stop();
    if (!m_frame) {
        return;
    }
    m_frame->SaveSettings();
    delete m_widget;  // the widget refers to the frame, so it goes first
    m_widget = nullptr;
    m_frame.reset();
    m_liveLog = nullptr;
}

void CLogPage::BuildFrame(CLiveLog& liveLog)
{
    m_liveLog = &liveLog;
    m_frame = std::make_unique<CLogFrame>(liveLog, liveLog, &liveLog);
    m_frame->SetScaleListener([this](int top, int range) {
        if (m_scaleListener) {
            m_scaleListener(top, range);
        }
    });
    m_frame->SetLogInformationRefresh([this] { RefreshLogInformation(); });
    m_frame->SetMessageSink(&m_messages);
    m_frame->LoadSettings();
    m_widget = new CLogFrameWidget(*m_frame, this);
    m_widget->SetReadoutListener([this](const Readout& readout) { ShowReadout(readout); });
    m_widget->SetReadoutEnd([this] { ClearReadouts(); });
    m_widget->SetCorrectionRequest([this] { ChangeCorrection(); });
    layout()->addWidget(m_widget);
}

void CLogPage::SetPaneWriter(std::function<void(int, const QString&)> writer)
{
    m_setPane = std::move(writer);
}

void CLogPage::ShowReadout(const Readout& readout)
{
    if (!m_setPane) {
        return;
    }
    m_setPane(kReadoutPanes[0], readout.time);
    if (readout.hasRecord) {
        // Over empty space the record values stay as they were.
        m_setPane(kReadoutPanes[1], readout.leq);
        m_setPane(kReadoutPanes[2], readout.second);
        m_setPane(kReadoutPanes[3], readout.peak);
    }
}

void CLogPage::ClearReadouts()
{
    if (!m_setPane) {
        return;
    }
    for (const int pane : kReadoutPanes) {
        m_setPane(pane, QString());
    }
}

void CLogPage::ChangeCorrection()
{
    if (m_liveLog == nullptr || !m_liveLog->IsLive() || m_liveLog->CorrectionChangePending()) {
        return;
    }
    const LogHeader header = m_liveLog->Header();
    CChangeCorrection dialog(header.leqCorrection, header.levelCorrection, header.uncertainty,
                             this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    bool changed = false;
    {
        const CMutexLocker lock(*m_liveLog);
        changed = dialog.LeqCorrection() != m_liveLog->Header().leqCorrection ||
                  dialog.LevelCorrection() != m_liveLog->Header().levelCorrection;
    }
    if (changed) {
        m_liveLog->RequestCorrectionChange(dialog.LeqCorrection(), dialog.LevelCorrection());
    }
}

void CLogPage::SetScaleListener(ScaleListener listener)
{
    m_scaleListener = std::move(listener);
}

void CLogPage::SetLogInformationRefresh(std::function<void()> refresh)
{
    m_refresh = std::move(refresh);
}

bool CLogPage::LoadLog(const std::string& path, bool& noData)
{
    noData = false;
    if (!m_frame) {
        return false;
    }
    const bool loaded = m_frame->LoadLog(path, noData);
    if (!loaded && !m_frame->IsLive()) {
        // What a failed load left behind is not a log anyone chose to see.
        m_frame->Reset();
    }
    m_loaded = loaded;
    m_loadedPath = loaded ? path : std::string();
    return loaded;
}

void CLogPage::CloseLog()
{
    m_loaded = false;
    m_loadedPath.clear();
    if (m_frame) {
        m_frame->Reset();
    }
    // What the panes read out belonged to the closed log.
    ClearReadouts();
}

void CLogPage::ShowLive(bool live)
{
    if (live) {
        m_loaded = false;
        m_loadedPath.clear();
    }
    Repaint();
}

bool CLogPage::HasLoadedRecords() const
{
    return m_loaded && m_frame && !m_frame->IsLive() && m_liveLog->RecordCount() > 0;
}

std::string CLogPage::ShownLogPath() const
{
    if (m_liveLog == nullptr) {
        return {};
    }
    if (m_loaded) {
        return m_loadedPath;
    }
    return m_liveLog->IsLive() || m_liveLog->RecordCount() > 0 ? m_liveLog->Path() : std::string();
}

bool CLogPage::LoadedHasWeather() const
{
    return HasLoadedRecords() && (m_liveLog->Header().flags & kLogFlagWeather) != 0;
}

bool CLogPage::ShownHasWeather() const
{
    const bool shown = HasLoadedRecords() || (m_liveLog != nullptr && m_liveLog->IsLive());
    return shown && (m_liveLog->Header().flags & kLogFlagWeather) != 0;
}

CLeqData& CLogPage::Log()
{
    return m_liveLog != nullptr ? static_cast<CLeqData&>(*m_liveLog) : m_noLog;
}

bool CLogPage::IsZoomed() const
{
    return m_frame && m_frame->IsZoomed();
}

bool CLogPage::ExportLog(const std::string& path, const ExportRequest& request,
                         const ReportOptions& options)
{
    if (!m_frame) {
        return false;
    }
    m_frame->Page().options = options;
    return m_frame->ExportLog(path, request.zoomOnly, request.reportInterval, request.tabSeparated);
}

void CLogPage::SetScaleTop(int topDb)
{
    if (m_frame) {
        m_frame->SetScaleTop(topDb);
    }
}

void CLogPage::SetScaleRange(int rangeDb)
{
    if (m_frame) {
        m_frame->SetScaleRange(rangeDb);
    }
}

void CLogPage::SetVisibleTimeWhileLog(int seconds)
{
    if (m_frame) {
        m_frame->SetVisibleTimeWhileLog(seconds);
    }
}

int CLogPage::VisibleTimeWhileLog() const
{
    return m_frame ? m_frame->Settings().visibleTimeWhileLog : 0;
}

void CLogPage::SetWarningLevels(double lmaxWarning, double leqWarning, double peakWarning)
{
    if (m_frame) {
        m_frame->SetWarningLevels(lmaxWarning, leqWarning, peakWarning);
    }
}

QWidget* CLogPage::GraphWidget() const
{
    return m_widget;
}

void CLogPage::Repaint()
{
    if (!m_repaintTimer.isActive()) {
        m_repaintTimer.start();
    }
}

void CLogPage::RefreshLogInformation()
{
    if (m_refresh) {
        m_refresh();
    }
}

void CLogPage::CorrectionsApplied(double /*leqCorrection*/, double /*levelCorrection*/)
{
    // The shifted levels are all the page shows of a correction.
    Repaint();
}

void CLogPage::LiveLogStarted()
{
    // The zoomed span belonged to the log before; a new log, started by hand, by the schedule
    // or by an automatic restart, is drawn whole from its first record.
    if (m_frame) {
        m_frame->Unzoom();
    }
}

}  // namespace quorvant
