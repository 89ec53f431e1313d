#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "app/services/CMailStatus.h"
#include "app/services/CStationSealKey.h"
#include "app/shell/CQtMessageSink.h"
#include "app/shell/CommandRules.h"
#include "device/DeviceLinkSettings.h"
#include "leq/LogInfoRecord.h"
#include "monitor/ILogPrompts.h"
#include "monitor/IMonitorView.h"
#include "report/ReportPage.h"
#include "settings/CSecretStore.h"
#include "settings/CSettingsStore.h"

class QTabWidget;

namespace quorvant {

class CAlarmListWindow;
class CAlarmService;
class CAlarmWindows;
class CEmailNotifier;
class CMonitorEngine;
class CWeatherDlg;
class CDeviceWaitStatus;
class CHealthAlarmService;
class CHealthStatus;
class CMonitorHost;
class CMqttService;
class CRemoteViewService;
class CScheduleStatus;
class CLogFrame;
class CLogInfoFrame;
class CLogPage;
class CMeterToolbar;
class CReportPrinter;
class CVUDlg;
class CZoomedWindow;

// How `--demo` reaches its simulated device; used for this session only, never saved.
struct SessionDeviceLink {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    std::string community;
};

// The main view: the two tab pages and every command of the main window. It owns the settings
// and the monitoring engine and forwards to it; no measurement logic lives here. The engine
// reports back through the view and prompts interfaces.
class CMainView : public QWidget, public IMonitorView, public ILogPrompts {
    Q_OBJECT

public:
    static constexpr int kLogPage = 0;
    static constexpr int kLogInfoPage = 1;

    using PaneWriter = std::function<void(int pane, const QString& text)>;

    // `messages` replaces the message boxes (tests); null shows them.
    CMainView(CVUDlg& meter, CMeterToolbar& toolbar, IAppMessageSink* messages = nullptr,
              QWidget* parent = nullptr);
    ~CMainView() override;

    void SetPaneWriter(PaneWriter writer) { m_setPane = std::move(writer); }
    void SetPaneToolTipWriter(PaneWriter writer) { m_setPaneToolTip = std::move(writer); }
    // Loads the settings, fills the pages, opens a log named on the command line and starts
    // reading.
    void InitialUpdate(const QString& commandLineFile, const SessionDeviceLink* sessionLink);
    // Stops reading and saves the settings; the window is about to close.
    void Shutdown();

    CommandState State() const;
    bool ConfirmQuit();
    // Ends a running log without a question, for a program ended from outside.
    void EndLogForExit();
    void RunCommand(int command);

    // Commands with an argument or a result.
    bool LoadLogForViewing(const QString& path, const char* failure);
    void DropFiles(const QStringList& paths);
    // The text export of the shown log once its file name is chosen.
    bool ExportTo(const QString& path, bool zoomOnly);
    // The printed page of the shown log as a PDF once its file name is chosen.
    bool SavePdfTo(const QString& path);
    CReportPrinter& Printer() { return *m_printer; }
    // Names what the log page shows ("Untitled" when it shows no log).
    void UpdateTitle();
    const QString& TitleName() const { return m_titleName; }
    QString FrameTitleText() const;
    // This station's log seal key, as the About box shows it.
    QString StationKeyLine() { return m_sealKey.FingerprintLine(); }
    void SetDeviceTexts(const QString& name, const QString& serial);

    // ILogPrompts: the dialogs of a log session.
    bool RunStartLoggingDialog(SettingsRecord& settings, LogInfoRecord& logInfo) override;
    bool AskStopPassword(const std::string& password) override;
    bool RunMicCalibration(DeviceIdentity& record) override;
    bool LoadLog(const std::string& fileName, bool& containedNoData) override;

    // IMonitorView: what the engine reports.
    void ShowWeighting(int weighting) override;
    void SetElapsedText(const std::string& text) override;
    void SetLoggingState(bool logging) override;
    void ToggleStartFlash() override;
    void UpdateTitles(const std::string& logFileName) override;
    void RefreshLogInformation() override;
    void RefreshTabView() override;
    void OfferStartTemperature(double celsius) override;
    bool WeatherWindowOpen() const override;
    void ShowWeather(double temperature, double humidity, double windSpeed,
                     double windDirection) override;
    void OpenDeviceSetup() override;
    void ShowDeviceWait(const std::string& what) override;

    CSettingsStore& Settings() { return m_store; }
    IAppMessageSink& Messages() { return m_messages; }
    CLogPage& LogPage() { return *m_logPage; }
    CWeatherDlg& WeatherWindow() { return *m_weather; }
    CLogInfoFrame& LogInfoPage() { return *m_logInfoPage; }
    QTabWidget& Tabs() { return *m_tabs; }
    CZoomedWindow& SplWindow() { return *m_splWindow; }
    CAlarmListWindow& AlarmList();
    CAlarmService& Alarms() { return *m_alarms; }
    CMqttService& Mqtt() { return *m_mqtt; }
    CHealthAlarmService& HealthAlarms() { return *m_healthAlarms; }
    // Null until the settings are loaded.
    CMonitorEngine* Engine() const;
    bool IsLogging() const;
    // The log information the next log takes (the live log's).
    LogInfoRecord& CurrentInfo();

Q_SIGNALS:
    void TitleChanged(const QString& title);
    void StateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ConnectToolbar();
    void ConnectLogPage();
    void ViewLog();
    void CloseLog();
    QString CurrentLogFolder() const;
    void ExportLog();
    void LevelMeterAndLog();
    void NorvexDevice();
    void CalibrateMicrophone();
    bool RunCalibrationDialog(bool compare, DeviceIdentity& record);
    void ToggleWeatherWindow();
    QString MeterTooltip() const;
    void PrintoutComments();
    void PrintCommand(int command);
    ReportOptions CurrentReportOptions() const;
    ReportOptions PrintedPageOptions(CLogFrame& frame);
    void OpenHelp();
    void EmailNotification();
    void StartMailSender();
    void ShowMailStatus();
    void ToggleCorrection();
    void StartLog();
    void StopLog();
    void ResetPeakHolds();
    void StartReading();
    void StartReadingOrAskForDevice();
    void StopReading();
    void ChooseWeighting(int code);
    void RebuildEngine();
    void ApplySessionLink();
    void RestoreUserLink();
    void SaveUserSettings();
    void TakeChosenLink(std::uint32_t address, const DeviceLinkSettings& link);
    void GiveWarningLevels();
    void ConnectSplWindow();
    // The log information of the log the graph page shows (the live log's when none is loaded).
    const LogInfoRecord& ShownLogInfo();
    void ShowCorrectionPane();
    void ShowScheduleStatus();
    void RefreshLogInfoPage();
    void ShowLogEvidence();
    void ShowLoadFailure(bool noData, const char* failure);
    DeviceLinkSettings Link() const;
    std::uint32_t DeviceAddress() const;
    void Changed();

    CVUDlg& m_meter;
    CMeterToolbar& m_toolbar;
    CSecretStore m_secrets;
    CStationSealKey m_sealKey{m_secrets};
    CQtMessageSink m_messageBoxes;
    IAppMessageSink& m_messages;
    CSettingsStore m_store;
    QTabWidget* m_tabs;
    CLogPage* m_logPage;
    CLogInfoFrame* m_logInfoPage;
    LogInfoRecord m_noInfo{};  // stands in until the engine exists
    // Declared before the engine's host, which holds it as the engine's mail hook.
    std::unique_ptr<CEmailNotifier> m_notifier;
    bool m_emailDialogOpen = false;
    std::unique_ptr<CHealthStatus> m_health;  // outlives the engine that tells it
    // Before the host: the live log reports to the page through it until the end.
    std::unique_ptr<CAlarmService> m_alarms;
    std::unique_ptr<CHealthAlarmService> m_healthAlarms;  // outlives the engine that tells it
    std::unique_ptr<CScheduleStatus> m_scheduleStatus;
    std::unique_ptr<CDeviceWaitStatus> m_deviceWait;
    // Before the host: the engine feeds the window's remaining-Leq calculator to the end.
    std::unique_ptr<CZoomedWindow> m_splWindow;
    // Draws on the SPL window and reads the alarms and the log page: made after them.
    std::unique_ptr<CAlarmWindows> m_alarmWindows;
    std::unique_ptr<CMonitorHost> m_host;
    std::unique_ptr<CReportPrinter> m_printer;
    // Reads the engine of m_host, so it is declared after it and goes before it.
    std::unique_ptr<CRemoteViewService> m_remoteView;
    std::unique_ptr<CMqttService> m_mqtt;  // reads the engine of m_host too
    PaneWriter m_setPane;
    PaneWriter m_setPaneToolTip;
    CMailStatus m_mailStatus;
    std::unique_ptr<SessionDeviceLink> m_sessionLink;
    SessionDeviceLink m_userLink;  // what the user's settings hold while a session link is used
    QString m_titleName = QStringLiteral("Untitled");
    QString m_deviceName;
    QString m_deviceSerial;
    CWeatherDlg* m_weather;
};

}  // namespace quorvant
