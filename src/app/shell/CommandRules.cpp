/*
 * Decides from a CommandState alone whether a command can be used and whether it carries a tick.
 * The two answers are independent: slave mode keeps its tick while logging disables it. Callers
 * have to fill in a current state before asking, since nothing is remembered between calls.
 */
#include "app/shell/CommandRules.h"

namespace quorvant {

bool IsCommandEnabled(int command, const CommandState& state)
{
    // Exporting needs the log page in front as well as a loaded log; closing the log needs only
    // the latter.
    const bool exportable = state.loadedLogWithRecords && state.logPageCurrent;
    switch (command) {
        case kCmdStopLogging:
            return state.logging;
        case kCmdStartLogging:
        case kCmdViewLog:
        case kCmdLevelMeterAndLog:
        case kCmdNorvexDevice:
        case kCmdSlaveMode:
            return !state.logging;
        case kCmdCloseLog:
            return state.loadedLogWithRecords;
        case kCmdExportLog:
        case kCmdTabSeparated:
            return exportable;
        case kCmdIncludeWeather:
            return state.loadedLogWithRecords && state.loadedLogHasWeather;
        case kCmdPrint:
        case kCmdPrintPreview:
        case kCmdSaveAsPdf:
            return state.pageHasRecords;
        case kCmdCopy:
        case kCmdShowGrid:
            return false;
        // These spans can be chosen only while logging, though their ticks follow
        // liveVisibleSeconds at any time.
        case kCmdShowLast15Minutes:
        case kCmdShowLastHour:
        case kCmdShowAll:
            return state.logging;
        case kCmdEmailNotification:
            return !state.emailDialogOpen;
        case kCmdCalibrateMicrophone:
            return !state.logging && !state.slaveMode;
        case kCmdWeatherWindow:
            return state.weatherSensors;
        // A command without a rule is enabled, so a new one needs a case here only if something
        // can disable it.
        default:
            return true;
    }
}

bool IsCommandChecked(int command, const CommandState& state)
{
    switch (command) {
        case kCmdIncludeWeather:
            return state.includeWeather;
        case kCmdTabSeparated:
            return state.tabSeparated;
        case kCmdToolbar:
            return state.toolbarShown;
        case kCmdStatusBar:
            return state.statusBarShown;
        case kCmdMeterToolbar:
            return state.meterToolbarShown;
        case kCmdLevelMeter:
            return state.levelMeterShown;
        case kCmdShowCorrectedReading:
        case kCmdShowCorrection:
            return state.correctionsShown;
        // The spans are matched exactly, in seconds: 15 * 60 = 900 and 60 * 60 = 3600. A value
        // such as 1800 ticks none of the three.
        case kCmdShowLast15Minutes:
            return state.liveVisibleSeconds == 900;
        case kCmdShowLastHour:
            return state.liveVisibleSeconds == 3600;
        case kCmdShowAll:
            return state.liveVisibleSeconds == 0;
        case kCmdOpenSplAtStartup:
            return state.openSplAtStartup;
        case kCmdSlaveMode:
            return state.slaveMode;
        case kCmdSplWindow:
            return state.splWindowShown;
        case kCmdWeatherWindow:
            return state.weatherWindowShown;
        case kCmdAlarmList:
            return state.alarmListShown;
        default:
            return false;
    }
}

}  // namespace quorvant
