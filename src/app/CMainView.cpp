/*
 * Joins the log pages, toolbar, meter, level window and stored settings to the monitor engine.
 * InitialUpdate loads the settings, builds the engine and then asks it to start reading. User
 * commands pass through RunCommand, which checks them against State, and the engine's host is
 * given this view to call back into. What the pages and warning marks show follows the loaded log
 * if it has records, otherwise the live one, so a change of log is followed by a refresh of both.
 * Shutdown saves the settings; the destructor does not.
 */
#include "app/CMainView.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "app/CLogInfoFrame.h"
#include "app/CLogPage.h"
#include "app/CMeterToolbar.h"
#include "app/CMonitorHost.h"
#include "app/CNorvexDeviceDlg.h"
#include "app/CPrintoutComment.h"
#include "app/CSPLLog.h"
#include "app/CStartLogDlg.h"
#include "app/CStopLogDlg.h"
#include "app/ReadingRates.h"
#include "app/TitleText.h"
#include "core/FixedText.h"
#include "core/qt/GRegistry.h"
#include "display/CVUDlg.h"
#include "display/CZoomedWindow.h"
#include "monitor/CMonitorEngine.h"

namespace quorvant {
namespace {

const char* const kOpenFailed = "Failed to open the logfile!";
const char* const kDroppedOpenFailed = "Failed to open the dropped logfile!";
const char* const kNoData = "The logfile contained no data!";
const char* const kExportFailed = "Failed to export logfile! ";
const char* const kZoomQuestion =
    "Do you only want to export the zoomed area?\n\nSelect No if you want to export the whole log.";
const QString kDefaultHelpAddress = QStringLiteral("https://www.velmark.example/quorvant/help/");
constexpr int kCorrectionPane = 61503;

// Shows the wait cursor for as long as it lives.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack. A copy would restore twice for one set and take away a
    // cursor that belongs to someone else.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

// The meter, the toolbar and a given message sink are held by reference and must outlive the view.
// With a null sink the view's own message boxes are used.
CMainView::CMainView(CVUDlg& meter, CMeterToolbar& toolbar, IAppMessageSink* messages,
                     QWidget* parent)
    : QWidget(parent),
      m_meter(meter),
      m_toolbar(toolbar),
      m_messageBoxes(this),
      m_messages(messages != nullptr ? *messages : m_messageBoxes),
      m_store(m_secrets, &m_messages),
      m_tabs(new QTabWidget(this)),
      m_logPage(new CLogPage(m_messages)),
      m_logInfoPage(new CLogInfoFrame),
      m_splWindow(std::make_unique<CZoomedWindow>())
{
    // The tab widget takes ownership of both pages. The order of these two calls fixes the tab
    // indexes, and kLogPage has to match the first.
    m_tabs->addTab(m_logPage, QStringLiteral("SPL/Leq Log"));
    m_tabs->addTab(m_logInfoPage, QStringLiteral("Log Information"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs);
    setMinimumSize(455, 424);
    setAcceptDrops(true);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CMainView::Changed);
    connect(m_logInfoPage, &CLogInfoFrame::FahrenheitChanged, this,
            [this](bool fahrenheit) { m_store.SetFahrenheit(fahrenheit); });
    connect(m_logInfoPage, &CLogInfoFrame::GuidelineApplied, this, &CMainView::GiveWarningLevels);
    ConnectToolbar();
    ConnectLogPage();
    ConnectSplWindow();
}

CMainView::~CMainView()
{
    // The page keeps its settings in the live log, which goes with the engine before the page.
    m_logPage->Attach(nullptr);
}

void CMainView::ConnectToolbar()
{
    connect(&m_toolbar, &CMeterToolbar::StartRequested, this, &CMainView::StartLog);
    connect(&m_toolbar, &CMeterToolbar::StopRequested, this, &CMainView::StopLog);
    connect(&m_toolbar, &CMeterToolbar::ResetRequested, this, &CMainView::ResetPeakHolds);
    connect(&m_toolbar, &CMeterToolbar::WeightingChosen, this, &CMainView::ChooseWeighting);
    connect(&m_toolbar, &CMeterToolbar::FastChosen, this,
            [this](bool fast) { m_store.Settings().timeWeightingFast = fast ? 1 : 0; });
    connect(&m_toolbar, &CMeterToolbar::ScaleTopChosen, m_logPage, &CLogPage::SetScaleTop);
    connect(&m_toolbar, &CMeterToolbar::ScaleRangeChosen, m_logPage, &CLogPage::SetScaleRange);
}

void CMainView::ConnectLogPage()
{
    // The scale travels both ways: ConnectToolbar sends the toolbar's choice to the page, and here
    // the page reports its scale back so that the toolbar shows the same values.
    m_logPage->SetScaleListener([this](int top, int range) {
        m_toolbar.ShowScaleTop(top);
        m_toolbar.ShowScaleRange(range);
    });
    m_logPage->SetLogInformationRefresh([this] { RefreshLogInfoPage(); });
}

void CMainView::ConnectSplWindow()
{
    SplWindowHooks hooks;
    hooks.resetPeakHolds = [this](bool alsoClearHistory) {
        // The hooks are set in the constructor, before InitialUpdate has built an engine, so they
        // look it up at each call and accept that there may be none.
        if (Engine() != nullptr) {
            Engine()->ResetPeakHolds(true, alsoClearHistory);
        }
    };
    hooks.closeRequested = [this] { m_splWindow->Show(false); };
    // The context is built when the dialog asks for it, so it carries the guideline of the log
    // shown at that moment. A negative period is raised to 0 before the cast to unsigned; -1 would
    // otherwise become 4294967295 seconds.
    hooks.remainingDialogContext = [this] {
        const LogInfoRecord& info = ShownLogInfo();
        RemainingLeqDialogContext context;
        context.settings = &m_store.Settings();
        context.guideline = info.guideline;
        context.guidelinePeriod = static_cast<std::uint32_t>(std::max(0, PeriodLength(info)));
        return context;
    };
    m_splWindow->SetHooks(std::move(hooks));
    connect(m_splWindow.get(), &CZoomedWindow::VisibilityChanged, this, &CMainView::Changed);
}

// The order matters: the settings come first, then the session's link, because RebuildEngine reads
// the link from the store. The lines after it use the engine without a null check. The warning
// about a missing log folder waits until the window is filled, and reading is requested last.
void CMainView::InitialUpdate(const QString& commandLineFile, const SessionDeviceLink* sessionLink)
{
    const StartupCheck check = m_store.LoadDefaults();
    if (sessionLink != nullptr) {
        m_sessionLink = std::make_unique<SessionDeviceLink>(*sessionLink);
        ApplySessionLink();
    }
    RebuildEngine();
    m_logInfoPage->SetFahrenheit(m_store.Fahrenheit());
    for (int pane : {61500, 61501, 61502, 61516, kCorrectionPane}) {
        if (m_setPane) {
            m_setPane(pane, QString());
        }
    }
    if (m_setPane) {
        m_setPane(61515, QStringLiteral("Email Sent: %1 Fail: %2").arg(0).arg(0));
    }
    m_toolbar.ShowWeighting(m_store.Weighting());
    m_toolbar.ShowFast(m_store.Settings().timeWeightingFast != 0);
    m_toolbar.SetLogging(false, !Engine()->SlaveMode());
    GiveWarningLevels();
    RefreshLogInfoPage();
    if (!commandLineFile.isEmpty() && LoadLogForViewing(commandLineFile, kOpenFailed)) {
        m_tabs->setCurrentIndex(kLogPage);
    }
    UpdateTitle(QString());
    if (check.logFolderMissing) {
        m_messages.ShowError(check.message);
    }
    StartReading();
}

void CMainView::Shutdown()
{
    StopReading();
    // The toolbar's weighting goes to the engine and not to the store, so it is fetched from there
    // before saving.
    m_store.SetWeighting(Engine() != nullptr ? Engine()->Weighting() : m_store.Weighting());
    RestoreUserLink();
    m_store.SaveSettings();
    // The session's link is put back after the save, so that the store matches the running engine
    // again.
    ApplySessionLink();
    m_splWindow->Destroy();
}

// The demo's device is used for this session only: the user's own address, port and community
// are put back before the settings are saved.
void CMainView::ApplySessionLink()
{
    if (!m_sessionLink) {
        return;
    }
    SettingsRecord& settings = m_store.Settings();
    const int slot = MeterSlot(settings);
    // The user's values are copied before they are overwritten. A second call without
    // RestoreUserLink between would take the session's link for the user's own.
    m_userLink = {settings.deviceAddress[slot], static_cast<std::uint16_t>(m_store.DevicePort()),
                  m_store.DeviceCommunity().toStdString()};
    settings.deviceAddress[slot] = m_sessionLink->address;
    m_store.SetDevicePort(m_sessionLink->port);
    m_store.SetDeviceCommunity(QString::fromStdString(m_sessionLink->community));
}

// Leaves m_sessionLink set, so that ApplySessionLink can follow, as in Shutdown; a caller that
// ends the session link for good resets it afterwards.
void CMainView::RestoreUserLink()
{
    if (!m_sessionLink) {
        return;
    }
    SettingsRecord& settings = m_store.Settings();
    settings.deviceAddress[MeterSlot(settings)] = m_userLink.address;
    m_store.SetDevicePort(m_userLink.port);
    m_store.SetDeviceCommunity(QString::fromStdString(m_userLink.community));
}

DeviceLinkSettings CMainView::Link() const
{
    return {m_store.DeviceCommunity().toStdString(),
            static_cast<std::uint16_t>(m_store.DevicePort())};
}

std::uint32_t CMainView::DeviceAddress() const
{
    return m_store.Settings().deviceAddress[MeterSlot(m_store.Settings())];
}

void CMainView::RebuildEngine()
{
    // The page lets go of the live log before the host that owns it is destroyed. The old host is
    // also gone before the new one is built, so two engines never share the meter and the level
    // window. The new engine gets its weighting from the store, and only then is the page attached
    // to the new live log.
    m_logPage->Attach(nullptr);
    m_host.reset();
    m_host = std::make_unique<CMonitorHost>(
        m_store.Settings(), Link(), m_meter, *m_splWindow, m_messages, *this, *this,
        [this](const std::string& name, const std::string& serial) {
            SetDeviceTexts(QString::fromStdString(name), QString::fromStdString(serial));
        },
        &m_logPage->LiveLogObserver());
    m_host->Engine().SetWeighting(m_store.Weighting());
    m_logPage->Attach(&m_host->LiveLog());
}

CMonitorEngine* CMainView::Engine() const
{
    return m_host ? &m_host->Engine() : nullptr;
}

bool CMainView::IsLogging() const
{
    return Engine() != nullptr && Engine()->Logging();
}

void CMainView::StartReading()
{
    const SettingsRecord& settings = m_store.Settings();
    m_meter.setToolTip(CVUDlg::TooltipText(QString(), settings.micClass[MeterSlot(settings)],
                                           settings.micSensitivity[MeterSlot(settings)],
                                           settings.readingRateMs));
    if (Engine() != nullptr) {
        // Starting is posted to the engine as a notification, whereas StopReading calls it
        // directly, so that callers can change the settings right after stopping.
        Engine()->Post(Notification::Of(NotificationId::StartReadingRequest));
    }
}

void CMainView::StopReading()
{
    if (Engine() != nullptr) {
        Engine()->StopReading();
    }
}

void CMainView::ChooseWeighting(int code)
{
    if (Engine() == nullptr) {
        return;
    }
    Engine()->SetWeighting(code);
    // Levels of different weightings must not be averaged together, so the Leq begins again. The
    // toolbar then shows the weighting the engine reports, which need not be the code that was
    // asked for.
    Engine()->ResetLeq();
    m_toolbar.ShowWeighting(Engine()->Weighting());
}

CommandState CMainView::State() const
{
    CommandState state;
    state.logging = IsLogging();
    state.loadedLogWithRecords = m_logPage->HasLoadedRecords();
    state.loadedLogHasWeather = m_logPage->LoadedHasWeather();
    state.pageHasRecords = m_logPage->Log().RecordCount() > 0;
    state.logPageCurrent = m_tabs->currentIndex() == kLogPage;
    // Without an engine the view counts as being in slave mode, the same rule by which
    // NorvexDevice locks the device's identity.
    state.slaveMode = Engine() == nullptr || Engine()->SlaveMode();
    state.correctionsShown = m_store.Settings().hideCorrection == 0;
    state.liveVisibleSeconds = m_logPage->VisibleTimeWhileLog();
    state.openSplAtStartup =
        (m_store.Settings().nameAndStartupFlags & kFlagOpenSplWindowAtStartup) != 0;
    state.includeWeather = m_includeWeather;
    state.splWindowShown = m_splWindow->isVisible();
    state.tabSeparated = m_store.TabSeparated();
    state.weatherSensors = Engine() != nullptr && Engine()->WeatherSensors();
    return state;
}

void CMainView::Changed()
{
    Q_EMIT StateChanged();
}

void CMainView::RunCommand(int command)
{
    // The same test that enables a command guards its execution, so a command that arrives while
    // it is disabled, by a shortcut for instance, does nothing.
    if (!IsCommandEnabled(command, State())) {
        return;
    }
    SettingsRecord& settings = m_store.Settings();
    switch (command) {
        case kCmdViewLog:
            ViewLog();
            break;
        case kCmdCloseLog:
            CloseLog();
            break;
        case kCmdExportLog:
            ExportLog();
            break;
        case kCmdIncludeWeather:
            m_includeWeather = !m_includeWeather;
            break;
        case kCmdTabSeparated:
            m_store.SetTabSeparated(!m_store.TabSeparated());
            break;
        case kCmdPrintoutComments:
            PrintoutComments();
            break;
        case kCmdShowCorrectedReading:
        case kCmdShowCorrection:
            ToggleCorrection();
            break;
        case kCmdShowLast15Minutes:
            // The visible time is in seconds: 900 is 15 minutes, 3600 is an hour, and 0 stands for
            // the whole log.
            m_logPage->SetVisibleTimeWhileLog(900);
            break;
        case kCmdShowLastHour:
            m_logPage->SetVisibleTimeWhileLog(3600);
            break;
        case kCmdShowAll:
            m_logPage->SetVisibleTimeWhileLog(0);
            break;
        case kCmdOpenSplAtStartup:
            // Exclusive or flips this one bit and keeps the others, since the field also holds
            // other settings.
            settings.nameAndStartupFlags ^= kFlagOpenSplWindowAtStartup;
            break;
        case kCmdSplWindow:
            m_splWindow->Show(!m_splWindow->isVisible());
            break;
        case kCmdLevelMeterAndLog:
            LevelMeterAndLog();
            break;
        case kCmdNorvexDevice:
            NorvexDevice();
            break;
        case kCmdSlaveMode:
            if (Engine() != nullptr) {
                Engine()->SetSlaveMode(!Engine()->SlaveMode());
                // The button state comes from the mode read back from the engine, not from the one
                // requested.
                m_toolbar.SetLogging(false, !Engine()->SlaveMode());
            }
            break;
        case kCmdHelpTopics:
            OpenHelp();
            break;
        default:
            break;
    }
    // Listeners are told even if a dialog was cancelled; they ask State for what holds now.
    Changed();
}

void CMainView::ShowLoadFailure(bool noData, const char* failure)
{
    m_messages.ShowError(noData ? kNoData : failure);
}

bool CMainView::LoadLogForViewing(const QString& path, const char* failure)
{
    bool noData = false;
    if (!m_logPage->LoadLog(path.toStdString(), noData)) {
        ShowLoadFailure(noData, failure);
        // The refresh is needed after a failure too, because the attempt may have changed which
        // log the page holds.
        RefreshLogInfoPage();
        Changed();
        return false;
    }
    UpdateTitle(path);
    m_tabs->setCurrentIndex(kLogPage);
    RefreshLogInfoPage();
    // The newly shown log brings its own guideline, which decides the meter's first warning mark.
    GiveWarningLevels();
    Changed();
    return true;
}

void CMainView::ViewLog()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("View Log"), QString(),
                                                      QStringLiteral("Logfile (*.leq)"));
    if (!path.isEmpty()) {
        LoadLogForViewing(path, kOpenFailed);
    }
}

void CMainView::CloseLog()
{
    m_logPage->CloseLog();
    m_titleName = QStringLiteral("Untitled");
    Q_EMIT TitleChanged(FrameTitleText());
    RefreshLogInfoPage();
    // With the loaded log gone, ShownLogInfo falls back to the current information, so the marks
    // have to follow the guideline found there.
    GiveWarningLevels();
}

void CMainView::ExportLog()
{
    bool zoomOnly = false;
    if (m_logPage->IsZoomed()) {
        // A negative answer cancels the export, 1 means only the zoomed area, and any other answer
        // means the whole log.
        const int answer = m_messages.AskYesNoCancel(kZoomQuestion);
        if (answer < 0) {
            return;
        }
        zoomOnly = answer == 1;
    }
    QString proposed = QString::fromStdString(m_logPage->Log().Path());
    // Replaces the suffix and keeps its dot: "night.leq" has 9 characters and a suffix of 3, so
    // the first 6, "night.", are kept and the result is "night.txt".
    proposed = proposed.left(proposed.size() - QFileInfo(proposed).suffix().size()) +
               QStringLiteral("txt");
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Log"), proposed,
                                                      QStringLiteral("Ascii Log (*.txt)"));
    if (path.isEmpty()) {
        return;
    }
    ExportTo(path, zoomOnly);
}

bool CMainView::ExportTo(const QString& path, bool zoomOnly)
{
    ReportOptions options;
    options.includeWeather = m_includeWeather;
    options.fahrenheit = m_store.Fahrenheit();
    options.printoutComment = m_store.PrintComment().toStdString();
    const ExportRequest request{zoomOnly, m_store.Settings().reportInterval,
                                m_store.TabSeparated()};
    if (!m_logPage->ExportLog(path.toStdString(), request, options)) {
        m_messages.ShowError(kExportFailed);
        return false;
    }
    return true;
}

void CMainView::PrintoutComments()
{
    CPrintoutComment dialog(m_store.PrintComment(), this);
    if (dialog.exec() == QDialog::Accepted) {
        m_store.SetPrintComment(dialog.Comment());
    }
}

void CMainView::LevelMeterAndLog()
{
    CSPLLog dialog(m_store.Settings(), m_messages, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Reading stops before the whole record is replaced and starts again only when the new values
    // are complete, so that it does not run across the change.
    StopReading();
    SettingsRecord& settings = m_store.Settings();
    settings = dialog.Record();
    // The dialog may have changed the log interval, so the reading rate is fitted to the interval
    // in the new record, not the old one.
    settings.readingRateMs = ReadingRateForInterval(settings.readingRateMs, settings.logInterval);
    GiveWarningLevels();
    ShowCorrectionPane();
    StartReading();
}

void CMainView::NorvexDevice()
{
    SettingsRecord& settings = m_store.Settings();
    const int slot = MeterSlot(settings);
    DeviceChoice choice{DeviceAddress(), settings.deviceSerial[slot], settings.readingRateMs};
    const bool identityLocked = Engine() == nullptr || Engine()->SlaveMode();
    CNorvexDeviceDlg dialog(choice, identityLocked, settings.logInterval, Link(), m_messages, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    StopReading();
    const DeviceChoice& chosen = dialog.Choice();
    // The user's address restored here is overwritten a few lines below by the chosen one; what
    // lasts is the user's port and community. The engine is rebuilt because its host was given the
    // session's link when it was created.
    if (m_sessionLink && chosen.address != m_sessionLink->address) {
        // A device chosen by the user replaces the demo's for good, with the user's own link.
        RestoreUserLink();
        m_sessionLink.reset();
        RebuildEngine();
    }
    // Compared before the new serial is stored, as the two would otherwise be equal and the device
    // record would not be refreshed.
    const bool serialChanged = chosen.serial != settings.deviceSerial[slot];
    settings.deviceAddress[slot] = chosen.address;
    if (serialChanged && Engine() != nullptr) {
        Engine()->RefreshDeviceRecord(slot, chosen.address);
    }
    settings.deviceSerial[slot] = chosen.serial;
    settings.readingRateMs = chosen.readingRateMs;
    // Address 0 means that no device is chosen. The slot then gets neutral values, a sensitivity
    // of 1.0 and a calibration of 0.0, so that nothing of the former device stays behind.
    if (chosen.address == 0) {
        SetFixedText(settings.deviceDescription[slot], "");
        settings.micSensitivity[slot] = 1.0;
        settings.fieldCalibration[slot] = 0.0;
        settings.micClass[slot] = 0;
    }
    StartReading();
}

void CMainView::OpenHelp()
{
    GRegistry registry;
    // The default stands when the registry key cannot be opened; a stored address replaces it.
    QString address = kDefaultHelpAddress;
    if (registry.Open(RegistryRoot::CurrentUser, QStringLiteral("Settings\\Main"), false)) {
        registry.ReadText(QStringLiteral("Help Address"), address, 1024);
    }
    QDesktopServices::openUrl(QUrl(address));
}

void CMainView::ToggleCorrection()
{
    SettingsRecord& settings = m_store.Settings();
    settings.hideCorrection = settings.hideCorrection != 0 ? 0 : 1;
    ShowCorrectionPane();
}

void CMainView::ShowCorrectionPane()
{
    if (m_setPane) {
        // The setting is kept as "hide", so a value other than 0 reads as Off.
        m_setPane(kCorrectionPane, m_store.Settings().hideCorrection != 0
                                       ? QStringLiteral("Show Correction: Off")
                                       : QStringLiteral("Show Correction: On"));
    }
}

void CMainView::GiveWarningLevels()
{
    const SettingsRecord& settings = m_store.Settings();
    const std::int32_t guideline = ShownLogInfo().guideline;
    // Under these guidelines the meter's first mark is the LCpeak level, otherwise Lmax; the
    // second is the Leq level in both cases.
    const bool peakFirst = guideline == kGuidelineBritish || guideline == 4 ||
                           guideline == kGuidelineBritishIndustrial;
    m_meter.SetWarningLevels(peakFirst ? settings.lcPeakWarningLevel : settings.lmaxWarningLevel,
                             settings.leqWarningLevel);
    m_meter.Redraw();
    // The page takes Lmax, Leq, LCpeak, but the level window takes LCpeak, Lmax, Leq. Swapped
    // arguments would still compile and would put the warnings on the wrong quantities.
    m_logPage->SetWarningLevels(settings.lmaxWarningLevel, settings.leqWarningLevel,
                                settings.lcPeakWarningLevel);
    m_splWindow->SetWarningLevels(settings.lcPeakWarningLevel, settings.lmaxWarningLevel,
                                  settings.leqWarningLevel);
    m_splWindow->SetGuideline(guideline);
}

// A loaded log without records does not count as shown: the current information is returned for
// it. RefreshLogInfoPage applies the same test.
const LogInfoRecord& CMainView::ShownLogInfo()
{
    return m_logPage->HasLoadedRecords() ? m_logPage->Log().LogInfo() : CurrentInfo();
}

void CMainView::RefreshLogInfoPage()
{
    LogInfoSources sources;
    sources.current = &CurrentInfo();
    // Null tells the page that no loaded log with records is shown; the current information is
    // passed in either case.
    sources.shown = m_logPage->HasLoadedRecords() ? &m_logPage->Log().LogInfo() : nullptr;
    sources.logging = IsLogging();
    sources.weatherSensors = Engine() != nullptr && Engine()->WeatherSensors();
    sources.shownLogHasWeather = m_logPage->LoadedHasWeather();
    sources.logWeather = &m_store.Settings().logWeather;
    m_logInfoPage->SetSources(sources);
    m_logInfoPage->Restore();
}

void CMainView::UpdateTitle(const QString& path)
{
    m_titleName = quorvant::TitleName(
        path, QString::fromStdString(GetFixedText(m_store.Settings().currentLogFile)), m_titleName);
    Q_EMIT TitleChanged(FrameTitleText());
}

QString CMainView::FrameTitleText() const
{
    return FrameTitle(m_titleName, m_deviceName, m_deviceSerial);
}

void CMainView::SetDeviceTexts(const QString& name, const QString& serial)
{
    m_deviceName = name;
    m_deviceSerial = serial;
    Q_EMIT TitleChanged(FrameTitleText());
}

void CMainView::DropFiles(const QStringList& paths)
{
    const BusyCursor busy;
    // Whether a log is running is part of the decision. A result that is neither Refuse nor Load
    // leaves everything as it is.
    const DropDecision decision = DecideDrop(paths, IsLogging());
    if (decision.kind == DropDecision::Refuse) {
        m_messages.ShowError(decision.message.toStdString());
    } else if (decision.kind == DropDecision::Load) {
        LoadLogForViewing(decision.path, kDroppedOpenFailed);
    }
}

void CMainView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CMainView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // dragEnterEvent accepts anything with URLs, so web links are sorted out here and only
        // local paths go on.
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    event->acceptProposedAction();
    DropFiles(paths);
}

bool CMainView::RunStartLoggingDialog(SettingsRecord& settings, LogInfoRecord& logInfo)
{
    StartLogContext context;
    context.settings = &settings;
    context.info = &logInfo;
    context.fahrenheit = m_store.Fahrenheit();
    context.weatherSensors = Engine() != nullptr && Engine()->WeatherSensors();
    // Run by the dialog before it stores its values: a loaded log is closed first, then the edits
    // on the information page are applied, so that they are not left out of the new log.
    context.beforeStore = [this] {
        if (m_logPage->HasLoadedRecords()) {
            CloseLog();
        }
        m_logInfoPage->Apply();
    };
    CStartLogDlg dialog(context, m_messages, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The temperature unit is a display choice and is taken over even when the dialog is
    // cancelled.
    m_store.SetFahrenheit(dialog.Fahrenheit());
    m_logInfoPage->SetFahrenheit(dialog.Fahrenheit());
    return accepted;
}

bool CMainView::AskStopPassword(const std::string& password)
{
    CStopLogDlg dialog(QString::fromStdString(password), m_messages, this);
    return dialog.exec() == QDialog::Accepted;
}

void CMainView::StartLog()
{
    if (Engine() != nullptr) {
        Engine()->StartStopLog(true, false, false);
    }
    // The engine is asked again instead of assuming success, since the user may cancel the start
    // dialog; the toolbar then shows what really runs. StopLog does the same.
    SetLoggingState(IsLogging());
}

void CMainView::StopLog()
{
    if (Engine() != nullptr) {
        Engine()->StartStopLog(false, false, false);
    }
    SetLoggingState(IsLogging());
}

void CMainView::ResetPeakHolds()
{
    if (Engine() != nullptr) {
        Engine()->ResetPeakHolds(false, false);
    }
}

bool CMainView::ConfirmQuit()
{
    return Engine() == nullptr || Engine()->ConfirmQuit();
}

LogInfoRecord& CMainView::CurrentInfo()
{
    // m_noInfo serves while there is no host, so that callers get a valid reference before the
    // engine is built.
    return m_host ? m_host->LiveLog().CurrentInfo() : m_noInfo;
}

bool CMainView::RunMicCalibration()
{
    // The calibration dialog is not part of this program yet: a log that requires it is not
    // started rather than started uncalibrated.
    m_messages.ShowError("Microphone calibration is not available in this version.");
    return false;
}

bool CMainView::LoadLog(const std::string& fileName, bool& containedNoData)
{
    // Unlike LoadLogForViewing, this shows no message and changes neither title nor tab; the
    // caller learns of a failure from the result and containedNoData.
    const bool loaded = m_logPage->LoadLog(fileName, containedNoData);
    RefreshLogInfoPage();
    Changed();
    return loaded;
}

void CMainView::ShowWeighting(int weighting)
{
    m_toolbar.ShowWeighting(weighting);
}

void CMainView::SetElapsedText(const std::string& text)
{
    m_toolbar.SetElapsedText(QString::fromStdString(text));
}

void CMainView::SetLoggingState(bool logging)
{
    m_toolbar.SetLogging(logging, Engine() != nullptr && !Engine()->SlaveMode());
    // The page switches first, because the two refreshes after it ask the page which log is shown.
    m_logPage->ShowLive(logging);
    RefreshLogInfoPage();
    GiveWarningLevels();  // the guideline of the log now shown decides the meter's first mark
    Changed();
}

void CMainView::ToggleStartFlash()
{
    m_toolbar.FlashStart();
}

void CMainView::UpdateTitles(const std::string& logFileName)
{
    UpdateTitle(QString::fromStdString(logFileName));
}

void CMainView::RefreshLogInformation()
{
    RefreshLogInfoPage();
}

void CMainView::RefreshTabView()
{
    m_logPage->ShowLive(IsLogging());
    Changed();
}

void CMainView::OfferStartTemperature(double celsius)
{
    m_logInfoPage->SetStartTemperature(celsius);
}

void CMainView::OpenDeviceSetup()
{
    // Asked from inside the engine's own processing: the dialog opens once that has finished.
    QTimer::singleShot(0, this, [this] {
        // Checked when the dialog is about to open, not when it was requested, as a log may have
        // started in between. With this view as the timer's context, the call is dropped if the
        // view is destroyed first.
        if (!IsLogging()) {
            NorvexDevice();
        }
    });
}

}  // namespace quorvant
