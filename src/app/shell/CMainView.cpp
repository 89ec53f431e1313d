/*
 * Ties the application's services to one monitoring engine and passes commands, readings and log
 * changes between the engine, the pages and the frame. InitialUpdate has to come first: it loads
 * the settings store, which nearly everything here shares, and builds the engine host from it.
 * RebuildEngine replaces that host, letting go of the old live log before and handing out the new
 * one after. Commands enter through RunCommand, and what is derived from the shown log (title,
 * information page, warning levels) is refreshed by the methods that change it. Shutdown stops the
 * services in order and saves the settings before the window goes.
 */
#include "app/shell/CMainView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>
#include "app/dialogs/CEmailSetupDlg.h"
#include "app/dialogs/CLevelMeterChange.h"
#include "app/services/CAlarmService.h"
#include "app/services/CDeviceWaitStatus.h"
#include "app/services/CHealthAlarmService.h"
#include "app/services/CHealthStatus.h"
#include "app/shell/AppHelp.h"
#include "app/shell/CAlarmWindows.h"

#include "app/dialogs/CMicrophoneCalibrator.h"
#include "app/dialogs/CNorvexDeviceDlg.h"
#include "app/dialogs/CPrintoutComment.h"
#include "app/dialogs/CSPLLog.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/dialogs/CStopLogDlg.h"
#include "app/dialogs/CWeatherDlg.h"
#include "app/dialogs/FileDialogs.h"
#include "app/guidelines/GuidelineSetup.h"
#include "app/services/CMonitorHost.h"
#include "app/services/CMqttService.h"
#include "app/services/CRemoteViewService.h"
#include "app/services/CReportPrinter.h"
#include "app/services/CScheduleStatus.h"
#include "app/shell/CLogEvidenceBox.h"
#include "app/shell/CLogInfoFrame.h"
#include "app/shell/CLogPage.h"
#include "app/shell/CMeterToolbar.h"
#include "app/shell/TitleText.h"
#include "core/FixedText.h"
#include "core/TextCodec.h"
#include "core/qt/GRegistry.h"
#include "display/CVUDlg.h"
#include "display/CZoomedWindow.h"
#include "display/graph/CLogFrame.h"
#include "display/print/PrintedPage.h"
#include "mail/CEmailNotifier.h"
#include "monitor/CMonitorEngine.h"
#include "seal/LogEvidence.h"
#include "settings/CMicCalDatabase.h"

namespace quorvant {
namespace {

// These two are the opening lines of a load error; ShowLoadFailure adds the reason below them when
// the log gives one.
const char* const kOpenFailed = "Failed to open the logfile!";
const char* const kDroppedOpenFailed = "Failed to open the dropped logfile!";
const char* const kNoData = "The logfile contained no data!";
const char* const kExportFailed = "Failed to export logfile! ";
const char* const kZoomQuestion =
    "Do you only want to export the zoomed area?\n\nSelect No if you want to export the whole log.";
// These ids must match entries in the frame's pane table; a number missing there is dropped
// without a message.
constexpr int kCorrectionPane = 61503;
constexpr int kEmailPane = 61515;

// The status mails' recipients and server, when the mails are set up: alarm changes go there too.
std::optional<AlarmMailChannel> StatusMailChannel(const CSettingsStore& store)
{
    const EmailRecord& record = store.Email();
    // All three are needed: mails switched on, a server and a recipient. The texts are fixed
    // character arrays, so a zero in the first place means empty.
    if (record.notificationsEnabled == 0 || record.smtpServer[0] == '\0' || record.to[0] == '\0') {
        return std::nullopt;
    }
    return AlarmMailChannel{record, store.MailTransport()};
}

// Null stands for mails that are not set up. The pointer leads into the optional, and callers here
// pass a temporary that ends with their statement, so whoever receives it must not keep it.
const AlarmMailChannel* PointerTo(const std::optional<AlarmMailChannel>& channel)
{
    return channel ? &*channel : nullptr;
}

// Shows the wait cursor for as long as it lives.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Override cursors form a stack on which every set needs exactly one restore; a copy would
    // restore twice.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

// Later members take references to earlier ones: the store uses m_messages, the alarm service uses
// the log page, and the alarm windows use the alarm service, the log page and the SPL window.
// Members are built in the order the class declares them, so that order has to respect these uses.
// A null sink selects the view's own message boxes.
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
      m_notifier(std::make_unique<CEmailNotifier>()),
      m_alarms(std::make_unique<CAlarmService>(m_logPage->LiveLogObserver(), m_messages)),
      m_healthAlarms(std::make_unique<CHealthAlarmService>(*m_alarms, this)),
      m_scheduleStatus(std::make_unique<CScheduleStatus>(this)),
      m_deviceWait(std::make_unique<CDeviceWaitStatus>(this, &meter)),
      m_splWindow(std::make_unique<CZoomedWindow>()),
      m_alarmWindows(std::make_unique<CAlarmWindows>(*m_alarms, *m_logPage, *m_splWindow, this)),
      m_printer(std::make_unique<CReportPrinter>(*this, m_messages)),
      m_remoteView(std::make_unique<CRemoteViewService>(m_messages)),
      m_mqtt(std::make_unique<CMqttService>(this, m_messages)),
      m_weather(new CWeatherDlg(this))
{
    // The tab widget takes ownership of both pages. The current index is compared with kLogPage
    // elsewhere, so the order of the tabs counts.
    m_tabs->addTab(m_logPage, QStringLiteral("SPL/Leq Log"));
    m_tabs->addTab(m_logInfoPage, QStringLiteral("Log Information"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs);
    setMinimumSize(455, 424);
    setAcceptDrops(true);
    // Which tab is in front is part of CommandState, so a change of tab has to refresh the
    // commands.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CMainView::Changed);
    connect(m_logInfoPage, &CLogInfoFrame::FahrenheitChanged, this,
            [this](bool fahrenheit) { m_store.SetFahrenheit(fahrenheit); });
    connect(m_logInfoPage, &CLogInfoFrame::GuidelineApplied, this, &CMainView::GiveWarningLevels);
    // The log information is looked up when the setup runs and not captured here, because its
    // record belongs to a live log that RebuildEngine replaces.
    m_logInfoPage->SetGuidelineSetup([this](std::int32_t guideline) {
        return RunGuidelineSetup(guideline, m_store.Settings(), CurrentInfo(), this);
    });
    ConnectToolbar();
    ConnectLogPage();
    connect(m_weather, &CWeatherDlg::OpenChanged, this, &CMainView::Changed);
    // Lets eventFilter write the meter's tooltip at the moment it is asked for.
    m_meter.installEventFilter(this);
    ConnectSplWindow();
    connect(m_alarmWindows.get(), &CAlarmWindows::ListVisibilityChanged, this, &CMainView::Changed);
}

CMainView::~CMainView()
{
    // The sender's listeners capture this object and are called from the sender's thread, so it
    // has to stop before any member is destroyed.
    m_notifier->StopSender();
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
    // The scale goes straight to the page; the listener set in ConnectLogPage brings the scale in
    // use back to the toolbar.
    connect(&m_toolbar, &CMeterToolbar::ScaleTopChosen, m_logPage, &CLogPage::SetScaleTop);
    connect(&m_toolbar, &CMeterToolbar::ScaleRangeChosen, m_logPage, &CLogPage::SetScaleRange);
}

void CMainView::ConnectLogPage()
{
    m_logPage->SetScaleListener([this](int top, int range) {
        m_toolbar.ShowScaleTop(top);
        m_toolbar.ShowScaleRange(range);
    });
    m_logPage->SetLogInformationRefresh([this] { RefreshLogInfoPage(); });
    m_logPage->SetPaneWriter([this](int pane, const QString& text) {
        // Tested on every call, because the frame hands over the writer only after this
        // constructor has finished.
        if (m_setPane) {
            m_setPane(pane, text);
        }
    });
}

void CMainView::ConnectSplWindow()
{
    SplWindowHooks hooks;
    hooks.resetPeakHolds = [this](bool alsoClearHistory) {
        // The engine is looked up on each call. A pointer captured here would dangle after
        // RebuildEngine.
        if (Engine() != nullptr) {
            Engine()->ResetPeakHolds(true, alsoClearHistory);
        }
    };
    hooks.closeRequested = [this] { m_splWindow->Show(false); };
    hooks.remainingDialogContext = [this] {
        const LogInfoRecord& info = ShownLogInfo();
        RemainingLeqDialogContext context;
        context.settings = &m_store.Settings();
        context.guideline = info.guideline;
        // A negative length is raised to 0 before it becomes unsigned; -1 would otherwise turn
        // into 4294967295.
        context.guidelinePeriod = static_cast<std::uint32_t>(std::max(0, PeriodLength(info)));
        return context;
    };
    m_splWindow->SetHooks(std::move(hooks));
    connect(m_splWindow.get(), &CZoomedWindow::VisibilityChanged, this, &CMainView::Changed);
}

// The steps build on each other: settings, the session's link over them, the engine made from
// both, and then the displays that read settings and engine. The frame must have set its pane
// writers before this call, or the first pane texts are not shown.
void CMainView::InitialUpdate(const QString& commandLineFile, const SessionDeviceLink* sessionLink)
{
    const StartupCheck check = m_store.LoadDefaults();
    if (sessionLink != nullptr) {
        m_sessionLink = std::make_unique<SessionDeviceLink>(*sessionLink);
        // Has to come before RebuildEngine, which builds the host from the address, port and
        // community held in the store.
        ApplySessionLink();
    }
    // From here on Engine() is not null, which the SetLogging call below relies on.
    RebuildEngine();
    m_logInfoPage->SetFahrenheit(m_store.Fahrenheit());
    // Removes the texts the panes were created with. The other two panes get their texts from
    // ShowCorrectionPane and ShowMailStatus.
    for (int pane : {61500, 61501, 61502, 61516}) {
        if (m_setPane) {
            m_setPane(pane, QString());
        }
    }
    ShowCorrectionPane();
    ShowMailStatus();
    StartMailSender();
    m_alarms->Start(PointerTo(StatusMailChannel(m_store)));
    m_toolbar.ShowWeighting(m_store.Weighting());
    m_toolbar.ShowFast(m_store.Settings().timeWeightingFast != 0);
    m_toolbar.SetLogging(false, !Engine()->SlaveMode());
    GiveWarningLevels();
    RefreshLogInfoPage();
    // A log that can't be loaded has already been reported by LoadLogForViewing; the start goes on
    // without it.
    if (!commandLineFile.isEmpty() && LoadLogForViewing(commandLineFile, kOpenFailed)) {
        m_tabs->setCurrentIndex(kLogPage);
    }
    UpdateTitle();
    ShowScheduleStatus();
    // Found while loading the settings but reported only now, when the window shows its state,
    // since a message box holds up everything after it.
    if (check.logFolderMissing) {
        m_messages.ShowError(check.message);
    }
    StartReadingOrAskForDevice();
}

// Without a device there is nothing to read: the device setup opens once the window is up, so the
// user is asked instead of left looking at a meter that stays at zero.
void CMainView::StartReadingOrAskForDevice()
{
    if (IsDeviceAddress(DeviceAddress())) {
        StartReading();
        return;
    }
    // Delayed by a zero timer, so it runs from the event loop. A log may have started by then,
    // hence the second look at IsLogging.
    QTimer::singleShot(0, this, [this] {
        if (!IsLogging()) {
            NorvexDevice();
        }
    });
}

void CMainView::Shutdown()
{
    // Reading ends first, so no new values reach the alarm service and the broker link while they
    // are being taken down.
    StopReading();
    m_alarms->Stop();
    // The last records are offered to the broker and "offline" said while the window still runs.
    m_mqtt->Detach();
    // The host is still alive at this point, and it has to be: the weighting to save is read from
    // the engine.
    SaveUserSettings();
    // A mail on its way gets a few seconds; the program does not wait for a stuck server.
    std::string unsent;
    // Text about unsent mail goes to the error stream, because the window is closing and a message
    // box would hold up the exit.
    if (!m_notifier->FinishSending(CEmailNotifier::kShutdownMailWaitMs, unsent)) {
        std::cerr << "quorvant: " << unsent << std::endl;
    }
    m_splWindow->Destroy();
}

// Stores the settings as they stand, with the user's own device link in place of a demo's.
void CMainView::SaveUserSettings()
{
    // The weighting in use lives in the engine and is copied to the store only here; without an
    // engine the stored one stays.
    m_store.SetWeighting(Engine() != nullptr ? Engine()->Weighting() : m_store.Weighting());
    // The user's link is put back, saved, and then covered by the session's again, so the file
    // gets the user's device while the running session keeps its own. Without a session link both
    // calls return at once.
    RestoreUserLink();
    m_store.SaveSettings();
    ApplySessionLink();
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
    // Must be taken before the overwriting below. A second call without RestoreUserLink in between
    // would remember the session's link as the user's own and later save it.
    m_userLink = {settings.deviceAddress[slot], static_cast<std::uint16_t>(m_store.DevicePort()),
                  m_store.DeviceCommunity().toStdString()};
    settings.deviceAddress[slot] = m_sessionLink->address;
    m_store.SetDevicePort(m_sessionLink->port);
    m_store.SetDeviceCommunity(QString::fromStdString(m_sessionLink->community));
}

// Leaves m_sessionLink in place, so the caller decides: SaveUserSettings applies it again,
// TakeChosenLink drops it.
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
    // Port and community only; the address is kept per input slot and read through DeviceAddress.
    return {m_store.DeviceCommunity().toStdString(),
            static_cast<std::uint16_t>(m_store.DevicePort())};
}

std::uint32_t CMainView::DeviceAddress() const
{
    // NorvexDevice treats 0 as no device chosen.
    return m_store.Settings().deviceAddress[MeterSlot(m_store.Settings())];
}

// Used for the first start and again when the device's port or community changes. Whatever holds
// the old engine or its live log is detached before the host is destroyed and attached again once
// the new engine is set up. Anything new that keeps a reference to either needs a line in both
// halves.
void CMainView::RebuildEngine()
{
    // Both values are read before the old host goes. With no engine yet, slave mode starts as true
    // and the weighting comes from the store.
    const bool slaveMode = Engine() == nullptr || Engine()->SlaveMode();
    const int weighting = Engine() != nullptr ? Engine()->Weighting() : m_store.Weighting();
    m_logPage->Attach(nullptr);
    m_remoteView->Detach();
    m_mqtt->Detach();
    m_alarms->AttachLiveLog(nullptr);
    // Destroys the old engine before the new one is made, so the two never exist side by side.
    m_host.reset();
    m_host = std::make_unique<CMonitorHost>(
        m_store.Settings(), Link(), m_meter, *m_splWindow, m_messages, *this, *this,
        [this](const std::string& name, const std::string& serial) {
            SetDeviceTexts(QString::fromStdString(name), QString::fromStdString(serial));
        },
        m_alarms.get(), m_notifier.get());
    m_host->Engine().SetWeighting(weighting);
    m_host->Engine().SetSlaveMode(slaveMode);
    // Created once and registered again with each new engine, so it outlives a rebuild.
    if (!m_health) {
        m_health = std::make_unique<CHealthStatus>(this);
    }
    m_host->Engine().AddHealthObserver(m_health.get());
    m_host->Engine().AddHealthObserver(m_healthAlarms.get());
    // Without a key the host is left as it is and no sealing is asked for.
    if (const std::optional<seal::SealKeyPair>& key = m_sealKey.Key()) {
        m_host->SealWith(*key);
    }
    // Attached last, so the page and the services meet an engine that already has its weighting,
    // slave mode and key.
    m_logPage->Attach(&m_host->LiveLog());
    m_alarms->AttachLiveLog(&m_host->LiveLog());
    // The rules are asked of the alarm service at the time they are needed, so later changes to
    // the alarms are seen without attaching again.
    m_remoteView->Attach(m_host->Engine(), m_host->LiveLog(),
                         [this] { return m_alarms->LiveState().rules; });
    m_mqtt->Attach(m_host->Engine(), m_host->LiveLog(),
                   [this] { return m_alarms->LiveState().rules; });
}

CMonitorEngine* CMainView::Engine() const
{
    // Null until InitialUpdate has built the host. The pointer ends with the next RebuildEngine,
    // so it is fetched anew for each use and not stored.
    return m_host ? &m_host->Engine() : nullptr;
}

bool CMainView::IsLogging() const
{
    return Engine() != nullptr && Engine()->Logging();
}

// The tooltip is composed when it is about to show, so it names the microphone the last reading
// start or calibration found.
QString CMainView::MeterTooltip() const
{
    const SettingsRecord& settings = m_store.Settings();
    const int slot = MeterSlot(settings);
    // The description is stored in Windows-1252 in a fixed field; without the conversion to UTF-8,
    // letters such as "é" would come out wrong.
    const QString text = CVUDlg::TooltipText(
        QString::fromStdString(Cp1252ToUtf8(GetFixedText(settings.deviceDescription[slot]))),
        settings.micClass[slot], settings.micSensitivity[slot], settings.readingRateMs);
    return CVUDlg::TooltipHtml(text);
}

bool CMainView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_meter && event->type() == QEvent::ToolTip) {
        // Only the text is set here. The event is then passed on, not consumed, so the meter shows
        // the tooltip in the usual way with the new text.
        m_meter.setToolTip(MeterTooltip());
    }
    return QWidget::eventFilter(watched, event);
}

void CMainView::StartReading()
{
    if (Engine() != nullptr) {
        // Starting is posted to the engine as a notification, whereas StopReading calls the engine
        // directly.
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
    // An average gathered under the old weighting can't be continued with levels of the new one,
    // so Leq starts afresh.
    Engine()->ResetLeq();
    // Shows what the engine reports and not the code asked for, so the toolbar follows the engine
    // if the two differ.
    m_toolbar.ShowWeighting(Engine()->Weighting());
}

// Collects what the enable and check rules need, freshly on each call. The frame fills in the
// visibility of its four bars afterwards, so those fields are not set here.
CommandState CMainView::State() const
{
    CommandState state;
    state.logging = IsLogging();
    state.loadedLogWithRecords = m_logPage->HasLoadedRecords();
    state.loadedLogHasWeather = m_logPage->LoadedHasWeather();
    state.pageHasRecords = m_logPage->Log().RecordCount() > 0;
    state.logPageCurrent = m_tabs->currentIndex() == kLogPage;
    // Without an engine the state counts as slave mode, the same default RebuildEngine starts
    // from.
    state.slaveMode = Engine() == nullptr || Engine()->SlaveMode();
    // The setting is stored as "hide", so 0 means the corrections are shown.
    state.correctionsShown = m_store.Settings().hideCorrection == 0;
    state.liveVisibleSeconds = m_logPage->VisibleTimeWhileLog();
    state.openSplAtStartup =
        (m_store.Settings().nameAndStartupFlags & kFlagOpenSplWindowAtStartup) != 0;
    state.includeWeather = m_store.Settings().exportWeather != 0;
    state.splWindowShown = m_splWindow->isVisible();
    state.tabSeparated = m_store.TabSeparated();
    state.weatherSensors = Engine() != nullptr && Engine()->WeatherSensors();
    state.emailDialogOpen = m_emailDialogOpen;
    state.weatherWindowShown = m_weather->IsOpen();
    state.alarmListShown = m_alarmWindows->ListShown();
    return state;
}

void CMainView::Changed()
{
    Q_EMIT StateChanged();
}

// Carries out the commands the frame does not handle itself, and sends StateChanged at the end so
// the actions follow the result.
void CMainView::RunCommand(int command)
{
    // The rules are applied again to the present state, because an action's look may be out of
    // date and the call need not come from an action.
    if (!IsCommandEnabled(command, State())) {
        return;
    }
    SettingsRecord& settings = m_store.Settings();
    switch (command) {
        case kCmdStartLogging:
            StartLog();
            break;
        case kCmdStopLogging:
            StopLog();
            break;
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
            settings.exportWeather = settings.exportWeather != 0 ? 0 : 1;
            break;
        case kCmdTabSeparated:
            m_store.SetTabSeparated(!m_store.TabSeparated());
            break;
        case kCmdPrintoutComments:
            PrintoutComments();
            break;
        case kCmdPrint:
        case kCmdPrintPreview:
        case kCmdPrintSetup:
        case kCmdSaveAsPdf:
            PrintCommand(command);
            break;
        // The menu entry and the toolbar button have numbers of their own but switch the same
        // setting.
        case kCmdShowCorrectedReading:
        case kCmdShowCorrection:
            ToggleCorrection();
            break;
        case kCmdShowLast15Minutes:
            // The value is in seconds: 900 is 15 minutes, 3600 one hour, and 0 stands for the
            // whole log. State reads it back to decide which of the three entries is checked.
            m_logPage->SetVisibleTimeWhileLog(900);
            break;
        case kCmdShowLastHour:
            m_logPage->SetVisibleTimeWhileLog(3600);
            break;
        case kCmdShowAll:
            m_logPage->SetVisibleTimeWhileLog(0);
            break;
        case kCmdOpenSplAtStartup:
            // Exclusive-or flips this one bit and leaves the others in the field untouched.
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
        case kCmdCalibrateMicrophone:
            CalibrateMicrophone();
            break;
        case kCmdWeatherWindow:
            ToggleWeatherWindow();
            break;
        case kCmdSlaveMode:
            if (Engine() != nullptr) {
                Engine()->SetSlaveMode(!Engine()->SlaveMode());
                m_toolbar.SetLogging(false, !Engine()->SlaveMode());
            }
            break;
        case kCmdHelpTopics:
            OpenHelp();
            break;
        case kCmdEmailNotification:
            EmailNotification();
            break;
        case kCmdRemoteView:
            m_remoteView->RunDialog(this);
            break;
        case kCmdMqtt:
            m_mqtt->RunDialog(this);
            break;
        case kCmdAlarmList:
            m_alarmWindows->ToggleList();
            break;
        case kCmdAlarmSettings:
            // The mail channel is worked out at each opening, so it reflects the mail settings as
            // they are now.
            m_alarmWindows->RunSettingsDialog(PointerTo(StatusMailChannel(m_store)));
            break;
        default:
            break;
    }
    Changed();
}

void CMainView::ShowLoadFailure(bool noData, const char* failure)
{
    // A log without data has its own message and needs no further reason.
    if (noData) {
        m_messages.ShowError(kNoData);
        return;
    }
    const std::string reason = LoadProblemText(m_logPage->Log().LastLoadNote());
    // When the log gives a reason, it follows the opening line after a blank line; otherwise the
    // opening line stands alone.
    m_messages.ShowError(reason.empty() ? std::string(failure)
                                        : std::string(failure) + "\n\n" + reason);
}

// The common way in for View Log, dropped files and the command line. It reports failures itself,
// so callers need only the result. On both paths the title, the information page and the commands
// are refreshed, as the shown log changes either way.
bool CMainView::LoadLogForViewing(const QString& path, const char* failure)
{
    bool noData = false;
    if (!m_logPage->LoadLog(path.toStdString(), noData)) {
        UpdateTitle();  // the log shown before is gone too
        ShowLoadFailure(noData, failure);
        RefreshLogInfoPage();
        Changed();
        return false;
    }
    UpdateTitle();
    m_tabs->setCurrentIndex(kLogPage);
    RefreshLogInfoPage();
    // The guideline of the loaded log may differ from the live one's, and the levels to mark
    // depend on it.
    GiveWarningLevels();
    m_alarmWindows->ShownLogChanged();
    Changed();
    const std::string leftOut = LeftOutText(m_logPage->Log().LastLoadNote());
    // Comes last and does not count as a failure: the log is on show, and the warning tells what
    // was left out of it.
    if (!leftOut.empty()) {
        m_messages.ShowWarning(leftOut);
    }
    return true;
}

void CMainView::ViewLog()
{
    const QString path = AskFileToOpen(this, QStringLiteral("View Log"), CurrentLogFolder(),
                                       QStringLiteral("Logfile (*.leq)"));
    if (!path.isEmpty()) {
        LoadLogForViewing(path, kOpenFailed);
    }
}

// Where the file dialogs start: the folder of the log on show, else of the log last written or
// chosen.
QString CMainView::CurrentLogFolder() const
{
    const SettingsRecord& settings = m_store.Settings();
    return ExistingFolderOf({QString::fromStdString(m_logPage->ShownLogPath()),
                             QString::fromStdString(GetFixedText(settings.currentLogFile)),
                             QString::fromStdString(GetFixedText(settings.logBaseName))});
}

// Sends no StateChanged of its own; for the menu command RunCommand does that afterwards.
void CMainView::CloseLog()
{
    m_logPage->CloseLog();
    UpdateTitle();
    RefreshLogInfoPage();
    GiveWarningLevels();
    m_alarmWindows->ShownLogChanged();
}

void CMainView::ExportLog()
{
    bool zoomOnly = false;
    if (m_logPage->IsZoomed()) {
        const int answer = m_messages.AskYesNoCancel(kZoomQuestion);
        // A negative answer is Cancel and stops the export, 1 is Yes, and anything else exports
        // the whole log. A log that is not zoomed is exported whole without asking.
        if (answer < 0) {
            return;
        }
        zoomOnly = answer == 1;
    }
    QString proposed = QString::fromStdString(m_logPage->Log().Path());
    // Cuts the suffix but keeps its dot: "night.leq" has 9 characters and a suffix of 3, so the
    // first 6, "night.", plus "txt" give "night.txt".
    proposed = proposed.left(proposed.size() - QFileInfo(proposed).suffix().size()) +
               QStringLiteral("txt");
    const QString path =
        AskFileToSave(this, QStringLiteral("Export Log"), proposed,
                      QStringLiteral("Ascii Log (*.txt)"), QStringLiteral("txt"), true);
    if (path.isEmpty()) {
        return;
    }
    ExportTo(path, zoomOnly);
}

// The options shared by text export and print. The evidence lines stay unset here, so only printed
// pages, which go through PrintedPageOptions, carry them.
ReportOptions CMainView::CurrentReportOptions() const
{
    ReportOptions options;
    options.includeWeather = m_store.Settings().exportWeather != 0;
    options.fahrenheit = m_store.Fahrenheit();
    options.printoutComment = m_store.PrintComment().toStdString();
    return options;
}

// A printed page also states the log's seal and coverage, read from its file as it is now.
ReportOptions CMainView::PrintedPageOptions(CLogFrame& frame)
{
    ReportOptions options = CurrentReportOptions();
    const std::string path = m_logPage->ShownLogPath();
    // Held until the function returns, so the log can't change while the evidence lines are made
    // from it.
    CMutexLocker lock(frame.LogLock());
    options.evidenceLines = seal::LogEvidenceLines(path, frame.Log());
    return options;
}

// The part of the export without dialogs for the path; a failure is reported here and also
// returned.
bool CMainView::ExportTo(const QString& path, bool zoomOnly)
{
    const ExportRequest request{zoomOnly, m_store.Settings().reportInterval,
                                m_store.TabSeparated()};
    if (!m_logPage->ExportLog(path.toStdString(), request, CurrentReportOptions())) {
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

void CMainView::PrintCommand(int command)
{
    // Page setup needs no log; the other print commands end quietly when the page has no frame.
    if (command == kCmdPrintSetup) {
        m_printer->PageSetup();
        return;
    }
    CLogFrame* frame = m_logPage->Frame();
    if (frame == nullptr) {
        return;
    }
    // The options and the compliance box are set again before each output, so the page matches the
    // file, the settings and the shown alarm profile of this moment. SavePdfTo does the same for
    // its own path.
    frame->Page().options = PrintedPageOptions(*frame);
    SetComplianceBox(*frame, m_alarmWindows->ShownProfile());
    const QString comment = m_store.PrintComment();
    if (command == kCmdPrint) {
        m_printer->Print(*frame, comment);
    } else if (command == kCmdPrintPreview) {
        m_printer->Preview(*frame, comment);
    } else {
        // Of the four commands RunCommand sends here, only Save as PDF is left.
        m_printer->SaveAsPdf(*frame, comment, QString::fromStdString(m_logPage->Log().Path()));
    }
}

bool CMainView::SavePdfTo(const QString& path)
{
    CLogFrame* frame = m_logPage->Frame();
    // This way in does not pass through RunCommand, so the rule for the menu entry is applied
    // here. False stands for no frame, a disabled command or a failed write alike.
    if (frame == nullptr || !IsCommandEnabled(kCmdSaveAsPdf, State())) {
        return false;
    }
    frame->Page().options = PrintedPageOptions(*frame);
    SetComplianceBox(*frame, m_alarmWindows->ShownProfile());
    return m_printer->WritePdf(*frame, m_store.PrintComment(), path);
}

void CMainView::LevelMeterAndLog()
{
    CSPLLog dialog(m_store.Settings(), m_messages, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // A log may have started while the dialog was open; it goes on undisturbed.
    const bool logging = IsLogging();
    // Without a running log, reading stops while the settings change and starts again afterwards.
    // A running log must not lose readings, so it is left alone.
    if (!logging) {
        StopReading();
    }
    // The live log is passed only while logging, so the change can reach the running log too.
    // m_host is set in that case, because IsLogging is false without an engine.
    CLevelMeterChange(m_store.Settings(), logging ? &m_host->LiveLog() : nullptr).Take(dialog);
    GiveWarningLevels();
    ShowCorrectionPane();
    if (!logging) {
        StartReading();
    }
}

void CMainView::NorvexDevice()
{
    SettingsRecord& settings = m_store.Settings();
    const int slot = MeterSlot(settings);
    DeviceChoice choice{DeviceAddress(), settings.deviceSerial[slot], settings.readingRateMs};
    // In slave mode, or without an engine, the dialog is told to lock the device's identity.
    const bool identityLocked = Engine() == nullptr || Engine()->SlaveMode();
    CNorvexDeviceDlg dialog(choice, identityLocked, settings.logInterval, Link(), m_messages, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Stopped only after the dialog was accepted; a cancelled dialog leaves the reading
    // undisturbed.
    StopReading();
    const DeviceChoice& chosen = dialog.Choice();
    // Must come before the address is stored below: it may put the user's earlier address back
    // into the slot, which would otherwise overwrite the choice just made.
    TakeChosenLink(chosen.address, dialog.ChosenLink());
    // Compared before the new serial is written over the old one.
    const bool serialChanged = chosen.serial != settings.deviceSerial[slot];
    settings.deviceAddress[slot] = chosen.address;
    if (serialChanged && Engine() != nullptr) {
        // Another serial means another device, so what the engine holds for this slot no longer
        // applies. Engine() is asked again because TakeChosenLink may have replaced the engine.
        Engine()->ForgetDeviceRecord(slot);
    }
    settings.deviceSerial[slot] = chosen.serial;
    settings.readingRateMs = chosen.readingRateMs;
    // Address 0 removes the device, and the description, sensitivity, calibration and class of its
    // microphone go with it.
    if (chosen.address == 0) {
        SetFixedText(settings.deviceDescription[slot], "");
        settings.micSensitivity[slot] = 1.0;
        settings.fieldCalibration[slot] = 0.0;
        settings.micClass[slot] = 0;
    }
    StartReading();
}

// The demo's device stays this session's until the user picks another one (another address, port
// or community); that one replaces it for good and is saved as the user's own.
void CMainView::TakeChosenLink(std::uint32_t address, const DeviceLinkSettings& link)
{
    if (m_sessionLink && address == m_sessionLink->address && link.port == m_sessionLink->port &&
        link.community == m_sessionLink->community) {
        return;
    }
    // Taken while a session's port and community are still applied, so the comparison below is
    // against the link the engine was built with.
    const DeviceLinkSettings before = Link();
    const bool wasSession = m_sessionLink != nullptr;
    if (wasSession) {
        // The user's values have to be back in the store before the session link is dropped, since
        // m_sessionLink is what RestoreUserLink goes by.
        RestoreUserLink();
        m_sessionLink.reset();
    }
    m_store.SetDevicePort(link.port);
    m_store.SetDeviceCommunity(QString::fromStdString(link.community));
    // A new address alone needs no new engine. Changing only the port, say, does, and so does
    // leaving the session's link, whatever the new values are.
    if (wasSession || link.port != before.port || link.community != before.community) {
        RebuildEngine();  // the engine's device client reaches the device through its link
    }
}

// The sender thread with the loaded settings; it reports to the status bar and the cursor from its
// own thread, so every report is passed on to this one.
void CMainView::StartMailSender()
{
    m_notifier->SetSettings(m_store.Email(), m_store.MailTransport());
    // The facts are read when they are asked for, so a mail describes the log of that time, also
    // after the engine was replaced.
    m_notifier->SetLogFactsSource([this] {
        const LogInfoRecord& info = CurrentInfo();
        return MailLogFacts{info.guideline, GetFixedText(info.event), GetFixedText(info.place)};
    });
    m_notifier->SetCountersListener([this](CEmailNotifier::Counters counters) {
        // The counters are copied into the queued call, which runs later on this object's thread.
        // Qt drops calls still waiting when the object is destroyed. The time is taken when the
        // call runs, not when the mail was sent.
        QMetaObject::invokeMethod(
            this,
            [this, counters] {
                m_mailStatus.SetCounters(counters.sent, counters.failed,
                                         QDateTime::currentDateTime());
                ShowMailStatus();
                m_healthAlarms->StatusMailsCounted(counters.sent);
            },
            Qt::QueuedConnection);
    });
    m_notifier->SetFailureListener([this](const std::string& reason) {
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                m_mailStatus.SetFailure(reason, QDateTime::currentDateTime());
                ShowMailStatus();
                m_healthAlarms->MailFailed(reason);
            },
            Qt::QueuedConnection);
    });
    m_notifier->SetBusyListener([this](bool busy) {
        QMetaObject::invokeMethod(
            this,
            [busy] {
                // Each report of busy puts one cursor on Qt's stack and each report of idle takes
                // one off, so the reports have to come in pairs.
                if (busy) {
                    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
                } else {
                    QGuiApplication::restoreOverrideCursor();
                }
            },
            Qt::QueuedConnection);
    });
    // Started last, when the settings and all listeners are in place, so the thread finds them
    // complete.
    m_notifier->StartSender();
}

void CMainView::ShowMailStatus()
{
    if (m_setPane) {
        m_setPane(kEmailPane, m_mailStatus.Text());
    }
    if (m_setPaneToolTip) {
        m_setPaneToolTip(kEmailPane, m_mailStatus.ToolTip());
    }
}

// The dialog is modal on this thread; its server test runs on a worker, so reading and drawing
// go on while the server is asked.
void CMainView::EmailNotification()
{
    // The modal dialog runs its own event loop, so this method could be entered again while it is
    // open; the flag prevents a second dialog.
    if (m_emailDialogOpen) {
        return;
    }
    m_emailDialogOpen = true;
    // Sent while the flag is set, so the actions show that the dialog is open. RunCommand's
    // closing signal follows once it is cleared.
    Changed();
    CEmailSetupDlg dialog(m_store.Email(), m_store.MailTransport(), m_messages, this);
    if (dialog.exec() == QDialog::Accepted) {
        m_store.Email() = dialog.Record();
        m_store.SetMailTransport(dialog.Transport());
        m_notifier->SetSettings(m_store.Email(), m_store.MailTransport());
        // The new settings have to reach the store, the sender and the alarm service. The last
        // gets null when the mails were switched off or lack a server or recipient.
        m_alarms->SetMail(PointerTo(StatusMailChannel(m_store)));
    }
    m_emailDialogOpen = false;
}

void CMainView::OpenHelp()
{
    GRegistry registry;
    QString address;
    // The registry entry is optional: without it the address stays empty, and HelpLocation has the
    // program's folder to go by.
    if (registry.Open(RegistryRoot::CurrentUser, QStringLiteral("Settings\\Main"), false)) {
        registry.ReadText(QStringLiteral("Help Address"), address, 1024);
    }
    const QUrl help = HelpLocation(address, QCoreApplication::applicationDirPath());
    // An empty location means there is no guide to open; a location that fails to open is named in
    // the message.
    if (help.isEmpty() || !QDesktopServices::openUrl(help)) {
        m_messages.ShowError(help.isEmpty() ? std::string("The user guide is not installed.")
                                            : "The user guide could not be opened: " +
                                                  help.toDisplayString().toStdString());
    }
}

void CMainView::ToggleCorrection()
{
    SettingsRecord& settings = m_store.Settings();
    // The value is the opposite of what the user sees: going from 0 to 1 makes the pane read "Show
    // Correction: Off".
    settings.hideCorrection = settings.hideCorrection != 0 ? 0 : 1;
    ShowCorrectionPane();
}

void CMainView::ShowCorrectionPane()
{
    if (m_setPane) {
        m_setPane(kCorrectionPane, m_store.Settings().hideCorrection != 0
                                       ? QStringLiteral("Show Correction: Off")
                                       : QStringLiteral("Show Correction: On"));
    }
}

void CMainView::GiveWarningLevels()
{
    const SettingsRecord& settings = m_store.Settings();
    // Taken from the log on show and not from the current one, so a loaded log is marked by its
    // own guideline. That is why this is called after loading, closing, starting and stopping a
    // log.
    const std::int32_t guideline = ShownLogInfo().guideline;
    // For these guidelines the meter's first mark is the LCpeak level; for the others it is Lmax.
    // The log page and the SPL window get all three levels in either case.
    const bool peakFirst = guideline == kGuidelineBritish || guideline == 4 ||
                           guideline == kGuidelineBritishIndustrial;
    m_meter.SetWarningLevels(peakFirst ? settings.lcPeakWarningLevel : settings.lmaxWarningLevel,
                             settings.leqWarningLevel);
    m_meter.Redraw();
    m_logPage->SetWarningLevels(settings.lmaxWarningLevel, settings.leqWarningLevel,
                                settings.lcPeakWarningLevel);
    // The order differs from the log page's call: here LCpeak comes first, there it comes last.
    m_splWindow->SetWarningLevels(settings.lcPeakWarningLevel, settings.lmaxWarningLevel,
                                  settings.leqWarningLevel);
    m_splWindow->SetGuideline(guideline);
}

const LogInfoRecord& CMainView::ShownLogInfo()
{
    // A loaded log with records goes before the live one. The reference leads into that log, so it
    // should not be kept once a log is loaded or closed or the engine is rebuilt.
    return m_logPage->HasLoadedRecords() ? m_logPage->Log().LogInfo() : CurrentInfo();
}

void CMainView::RefreshLogInfoPage()
{
    LogInfoSources sources;
    sources.current = &CurrentInfo();
    // Null says that no loaded log is on show. The sources hold addresses of records in the logs
    // and the settings, so the page is given new ones whenever the shown log changes.
    sources.shown = m_logPage->HasLoadedRecords() ? &m_logPage->Log().LogInfo() : nullptr;
    sources.logging = IsLogging();
    sources.weatherSensors = Engine() != nullptr && Engine()->WeatherSensors();
    sources.shownLogHasWeather = m_logPage->ShownHasWeather();
    sources.logWeather = &m_store.Settings().logWeather;
    m_logInfoPage->SetSources(sources);
    m_logInfoPage->Restore();
    ShowLogEvidence();
}

void CMainView::ShowLogEvidence()
{
    CLogEvidenceBox& evidence = *m_logInfoPage->Evidence();
    evidence.ShowStationKey(m_sealKey.FingerprintLine());
    const std::string path = m_logPage->ShownLogPath();
    // Recording is tested first, so a log still being written is not examined as a finished file.
    // Otherwise evidence needs both a path and at least one record.
    if (IsLogging()) {
        evidence.ShowRecording(m_host && m_host->Sealing());
    } else if (!path.empty() && m_logPage->Log().RecordCount() > 0) {
        evidence.ShowLog(path, m_logPage->Log());
    } else {
        evidence.ShowNothing();
    }
}

void CMainView::UpdateTitle()
{
    // The name is kept in a member, so SetDeviceTexts can put the title together again when only
    // the device has changed.
    m_titleName = quorvant::TitleName(QString::fromStdString(m_logPage->ShownLogPath()), QString(),
                                      QStringLiteral("Untitled"));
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
    Changed();  // commands that need the device's sensors follow what it now reports
}

void CMainView::DropFiles(const QStringList& paths)
{
    // Lives to the end of the method, so the wait cursor also covers the loading.
    const BusyCursor busy;
    // The decision depends on whether a log is running. Kinds other than Refuse and Load end here
    // without any action.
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
        // Links that are not local files are left out, so the list given to DropFiles may be
        // empty.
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
    context.logFolder = CurrentLogFolder();
    // Called by the dialog before it stores. Closing a loaded log refills the information page
    // from the current log, so Apply then works on that one's fields and not on the loaded log's.
    context.beforeStore = [this] {
        if (m_logPage->HasLoadedRecords()) {
            CloseLog();
        }
        m_logInfoPage->Apply();
    };
    CStartLogDlg dialog(context, m_messages, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The temperature unit is taken over even when the dialog was cancelled, unlike everything
    // else shown in it.
    m_store.SetFahrenheit(dialog.Fahrenheit());
    m_logInfoPage->SetFahrenheit(dialog.Fahrenheit());
    if (!accepted) {
        // What the dialog showed is not taken; the settings held so far are stored.
        SaveUserSettings();
    }
    ShowScheduleStatus();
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
    // The state is read back and not assumed: the start may have been refused or its dialog
    // cancelled, and the toolbar must then still show no log. StopLog does the same, as a stop can
    // be turned down too.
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
        // Leaves the history alone, while the SPL window's reset may ask for it to be cleared as
        // well.
        Engine()->ResetPeakHolds(false, false);
    }
}

bool CMainView::ConfirmQuit()
{
    // With no engine there is no log to ask about, so quitting is allowed.
    return Engine() == nullptr || Engine()->ConfirmQuit();
}

void CMainView::EndLogForExit()
{
    if (Engine() != nullptr) {
        Engine()->EndLogForExit();
    }
}

LogInfoRecord& CMainView::CurrentInfo()
{
    // Before the host exists an own empty record is returned, so callers need no null test.
    // Otherwise the reference leads into the live log and ends with it at RebuildEngine.
    return m_host ? m_host->LiveLog().CurrentInfo() : m_noInfo;
}

bool CMainView::RunMicCalibration(DeviceIdentity& record)
{
    // Asked by the log session around a log that requires it; the session has stopped reading
    // and takes the device record itself.
    return RunCalibrationDialog(true, record);
}

// Serves both the check around a log, with compare set, and the menu's calibration, without it.
// The device's record comes back through the reference; handing it to the engine is left to the
// caller.
bool CMainView::RunCalibrationDialog(bool compare, DeviceIdentity& record)
{
    CalibrationContext context;
    context.settings = &m_store.Settings();
    context.input = MeterSlot(m_store.Settings());
    context.link = Link();
    context.database =
        &CMicCalDatabase::Instance([this](const std::string& text) { m_messages.ShowError(text); });
    context.compare = compare;
    return CMicrophoneCalibrator::RunCalibration(context, m_messages, this, record);
}

void CMainView::CalibrateMicrophone()
{
    // Reading pauses for the time of the dialog and starts again whether or not it was accepted.
    // The engine takes the record only when the calibration succeeded.
    StopReading();
    DeviceIdentity record;
    if (RunCalibrationDialog(false, record) && Engine() != nullptr) {
        Engine()->TakeDeviceRecord(MeterSlot(m_store.Settings()), DeviceAddress(), record);
    }
    StartReading();
}

void CMainView::ToggleWeatherWindow()
{
    if (m_weather->IsOpen()) {
        m_weather->reject();
        return;
    }
    m_weather->Show();
    // Filled from the device at once, not only at the next interval's close.
    if (Engine() != nullptr) {
        Engine()->ShowWeatherNow();
    }
}

bool CMainView::WeatherWindowOpen() const
{
    return m_weather->IsOpen();
}

void CMainView::ShowWeather(double temperature, double humidity, double windSpeed,
                            double windDirection)
{
    m_weather->SetWeather(temperature, humidity, windSpeed, windDirection);
}

// Loads for a caller that deals with the outcome itself: unlike LoadLogForViewing it shows no
// message and does not bring the log page to the front.
bool CMainView::LoadLog(const std::string& fileName, bool& containedNoData)
{
    const bool loaded = m_logPage->LoadLog(fileName, containedNoData);
    UpdateTitle();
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
    // A guideline log may have switched to Fast at its start.
    m_toolbar.ShowFast(m_store.Settings().timeWeightingFast != 0);
    // Must come before the title, the information page and the warning levels are refreshed, since
    // all three go by the log the page has on show.
    m_logPage->ShowLive(logging);
    UpdateTitle();
    ShowScheduleStatus();
    RefreshLogInfoPage();
    GiveWarningLevels();  // the guideline of the log now shown decides the meter's first mark
    Changed();
}

void CMainView::ToggleStartFlash()
{
    m_toolbar.FlashStart();
    ShowScheduleStatus();
}

void CMainView::ShowScheduleStatus()
{
    m_scheduleStatus->Update(m_store.Settings(), IsLogging());
}

// The name passed in is not used; the title follows the log the page shows, which may be a loaded
// one.
void CMainView::UpdateTitles(const std::string& /*logFileName*/)
{
    UpdateTitle();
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
        // Tested when the timer fires, because a log may have started since the request was made.
        if (!IsLogging()) {
            NorvexDevice();
        }
    });
}

void CMainView::ShowDeviceWait(const std::string& what)
{
    m_deviceWait->Show(QString::fromStdString(what));
}

CAlarmListWindow& CMainView::AlarmList()
{
    return m_alarmWindows->List();
}

}  // namespace quorvant
