#pragma once

namespace quorvant {

// Command numbers of the main menu and toolbars.
enum CommandId : int {
    kCmdLevelMeter = 32771,
    kCmdLevelMeterAndLog = 32799,
    kCmdCalibrateMicrophone = 32800,
    kCmdExportLog = 32802,
    kCmdViewLog = 32803,
    kCmdMeterToolbar = 32805,
    kCmdPrintoutComments = 32807,
    kCmdCloseLog = 32810,
    kCmdShowCorrectedReading = 32811,
    kCmdShowLast15Minutes = 32864,
    kCmdShowLastHour = 32865,
    kCmdShowAll = 32866,
    kCmdNorvexDevice = 32876,
    kCmdSplWindow = 32878,
    kCmdShowCorrection = 32879,
    kCmdSlaveMode = 32880,
    kCmdTabSeparated = 32882,
    kCmdOpenSplAtStartup = 32884,
    kCmdEmailNotification = 32885,
    kCmdWeatherWindow = 32909,
    kCmdIncludeWeather = 32910,
    kCmdRemoteView = 32960,
    kCmdPrintSetup = 57606,
    kCmdPrint = 57607,
    kCmdPrintPreview = 57609,
    kCmdCopy = 57634,
    kCmdAbout = 57664,
    kCmdExit = 57665,
    kCmdHelpTopics = 57667,
    kCmdToolbar = 59392,
    kCmdStatusBar = 59393,
    kCmdShowGrid = 32777,
    kCmdSaveAsPdf = 32990,  // the printed page as a PDF file, beside Print
    // The meter toolbar's start and stop buttons, in the File menu with a shortcut.
    kCmdStartLogging = 32991,
    kCmdStopLogging = 32992,
    // The alarm list window (toolbar and View menu) and the limits and alarms settings.
    kCmdAlarmList = 32993,
    kCmdAlarmSettings = 32994,
    // The MQTT publishing settings.
    kCmdMqtt = 32995,
};

// What the enable and check rules of the commands look at.
struct CommandState {
    bool logging = false;
    bool loadedLogWithRecords = false;  // a log file shown for viewing, not the live log
    bool loadedLogHasWeather = false;
    bool pageHasRecords = false;  // live or loaded
    bool logPageCurrent = true;
    bool slaveMode = true;
    bool emailDialogOpen = false;
    bool correctionsShown = true;
    int liveVisibleSeconds = 0;  // 0: the whole log
    bool openSplAtStartup = false;
    bool includeWeather = false;
    bool tabSeparated = false;
    bool splWindowShown = false;
    bool weatherSensors = false;
    bool weatherWindowShown = false;
    bool alarmListShown = false;
    bool toolbarShown = true;
    bool statusBarShown = true;
    bool meterToolbarShown = true;
    bool levelMeterShown = true;
};

bool IsCommandEnabled(int command, const CommandState& state);
// False for commands that carry no tick.
bool IsCommandChecked(int command, const CommandState& state);

}  // namespace quorvant
