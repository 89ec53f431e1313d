// When the main window's commands are enabled and ticked.
#include <gtest/gtest.h>

#include "app/shell/CommandRules.h"

namespace quorvant {
namespace {

// Checks the rules that enable and tick the main window's commands. Both rule functions take a
// command and a CommandState, so each test sets a few fields by hand and needs no window. A
// default state stands for a program at rest: not logging, no records, the log page in front and
// slave mode on. Within a test the changes to the state build on each other, so the order of the
// steps matters.
TEST(CommandRules, LoggingLocksTheSetupCommandsAndUnlocksTheLiveViews)
{
    CommandState idle;
    CommandState logging;
    logging.logging = true;
    for (int command :
         {kCmdStartLogging, kCmdViewLog, kCmdLevelMeterAndLog, kCmdNorvexDevice, kCmdSlaveMode}) {
        EXPECT_TRUE(IsCommandEnabled(command, idle)) << command;
        EXPECT_FALSE(IsCommandEnabled(command, logging)) << command;
    }
    for (int command : {kCmdStopLogging, kCmdShowLast15Minutes, kCmdShowLastHour, kCmdShowAll}) {
        EXPECT_FALSE(IsCommandEnabled(command, idle)) << command;
        EXPECT_TRUE(IsCommandEnabled(command, logging)) << command;
    }
}

// Moves from an empty page to a live log and then to a loaded one. Export needs a loaded log with
// records and also the log page in front, while closing a log does not depend on the page.
TEST(CommandRules, LoadedLogCommandsNeedRecordsAndExportNeedsTheLogPage)
{
    CommandState state;
    EXPECT_FALSE(IsCommandEnabled(kCmdCloseLog, state));
    EXPECT_FALSE(IsCommandEnabled(kCmdExportLog, state));
    for (int command : {kCmdPrint, kCmdPrintPreview, kCmdSaveAsPdf}) {
        EXPECT_FALSE(IsCommandEnabled(command, state)) << command;
    }
    EXPECT_TRUE(IsCommandEnabled(kCmdPrintSetup, state));
    state.pageHasRecords = true;  // the live log: printable, not exportable
    for (int command : {kCmdPrint, kCmdPrintPreview, kCmdSaveAsPdf}) {
        EXPECT_TRUE(IsCommandEnabled(command, state)) << command;
    }
    EXPECT_FALSE(IsCommandEnabled(kCmdExportLog, state));
    state.loadedLogWithRecords = true;
    EXPECT_TRUE(IsCommandEnabled(kCmdCloseLog, state));
    EXPECT_TRUE(IsCommandEnabled(kCmdExportLog, state));
    EXPECT_TRUE(IsCommandEnabled(kCmdTabSeparated, state));
    EXPECT_TRUE(IsCommandEnabled(kCmdPrint, state));
    // A loaded log is not enough for this command; it must also hold weather data.
    EXPECT_FALSE(IsCommandEnabled(kCmdIncludeWeather, state));
    state.loadedLogHasWeather = true;
    EXPECT_TRUE(IsCommandEnabled(kCmdIncludeWeather, state));
    state.logPageCurrent = false;  // the Log Information page is in front
    EXPECT_FALSE(IsCommandEnabled(kCmdExportLog, state));
    EXPECT_FALSE(IsCommandEnabled(kCmdTabSeparated, state));
    EXPECT_TRUE(IsCommandEnabled(kCmdCloseLog, state));
}

TEST(CommandRules, SlaveModeBlocksCalibrationAndIsTicked)
{
    CommandState state;  // slave mode is on at start
    EXPECT_TRUE(IsCommandChecked(kCmdSlaveMode, state));
    EXPECT_FALSE(IsCommandEnabled(kCmdCalibrateMicrophone, state));
    // Calibration needs slave mode off and no log running, so each condition is broken in turn.
    state.slaveMode = false;
    EXPECT_FALSE(IsCommandChecked(kCmdSlaveMode, state));
    EXPECT_TRUE(IsCommandEnabled(kCmdCalibrateMicrophone, state));
    state.logging = true;
    EXPECT_FALSE(IsCommandEnabled(kCmdCalibrateMicrophone, state));
}

TEST(CommandRules, AlwaysDisabledCommandsAndVisibleTimeTicks)
{
    CommandState state;
    // Records are present, so a lack of them cannot be why the commands below are disabled.
    state.pageHasRecords = true;
    for (int command : {kCmdCopy, kCmdShowGrid}) {
        EXPECT_FALSE(IsCommandEnabled(command, state)) << command;
    }
    // The visible time is in seconds: 900 is 15 minutes, 3600 is an hour, and 0 stands for the
    // whole log.
    const struct {
        int seconds;
        int ticked;
    } cases[] = {{900, kCmdShowLast15Minutes}, {3600, kCmdShowLastHour}, {0, kCmdShowAll}};
    for (const auto& c : cases) {
        state.liveVisibleSeconds = c.seconds;
        for (int command : {kCmdShowLast15Minutes, kCmdShowLastHour, kCmdShowAll}) {
            // Compares against all three commands, so exactly one may be ticked for each visible
            // time.
            EXPECT_EQ(IsCommandChecked(command, state), command == c.ticked) << c.seconds;
        }
    }
    // One flag governs both ticks, so clearing it must remove the two together.
    state.correctionsShown = false;
    EXPECT_FALSE(IsCommandChecked(kCmdShowCorrectedReading, state));
    EXPECT_FALSE(IsCommandChecked(kCmdShowCorrection, state));
}

}  // namespace
}  // namespace quorvant
