/*
 * Drives the monitor engine on fakes for the device, log, prompts, messages and view, and pins
 * down when a log starts, stops, restarts or is refused. A test prepares the settings and log
 * information first, then calls the engine or feeds it readings, and looks at what the fakes
 * recorded. Starts, stops and restarts that a reading triggers are only queued, and take effect in
 * ProcessPendingRequests. Some tests set the process time zone, on which file dates and scheduled
 * starts depend. The last test exercises a notification queue on its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "MonitorFakes.h"
#include "core/FixedText.h"
#include "monitor/Notification.h"

namespace quorvant::test {
namespace {

// Shared by the British and the British industrial guideline, which refuse a wrong weighting in
// the same words.
const char* const kBritishRefusal =
    "The British guideline require that the weighting is set to A-weighting !\n\nLog is not "
    "started, please tell the administrator to change the weighting.";

TEST(LogSession, AutomaticStartOpensTheLogAndResumesReading)
{
    EngineRig rig(250, 1.0);
    rig.StartLog();
    EXPECT_TRUE(rig.engine->Logging());
    EXPECT_TRUE(rig.view.loggingShown);
    ASSERT_EQ(rig.log.starts.size(), 1u);
    EXPECT_EQ(rig.log.starts[0].path, rig.LogPath("Run.leq"));
    EXPECT_EQ(rig.log.starts[0].periodSeconds, rig.settings.guidelinePeriodLength);
    EXPECT_TRUE(rig.device.IsOpen());
    EXPECT_TRUE(rig.timer.running);
    EXPECT_DOUBLE_EQ(rig.logInfo.startTemperature, 21.5);
    // An automatic start must not wait for a user, so no dialog may appear.
    EXPECT_EQ(rig.prompts.startDialogs, 0);
}

TEST(LogSession, StartIntoAFolderThatTakesNoFilesKeepsThePreviousStateAndSaysWhy)
{
    EngineRig rig(250, 1.0);
    rig.ReadFor(70.0, 3);
    // Kept from before the failed start: an unchanged count afterwards shows that the running
    // measurement was not reset.
    const std::uint32_t intervals = rig.engine->State().intervalCount;
    const std::string earlier = rig.LogPath("Earlier.leq");
    // The title and the current file get a recognisable earlier value, so that a start which
    // changes them and does not put them back is caught.
    rig.view.title = earlier;
    SetFixedText(rig.settings.currentLogFile, earlier);
    // A folder that is a file: no log can be made in it, whoever runs the test.
    std::ofstream(rig.LogPath("NotAFolder")).put('x');
    SetFixedText(rig.settings.logBaseName, rig.LogPath("NotAFolder") + "/Run.leq");
    rig.settings.nameAndStartupFlags |= kFlagAppendEvent;  // the new name is made from the base
    rig.StartLog();
    EXPECT_FALSE(rig.engine->Logging());
    EXPECT_TRUE(rig.log.starts.empty());
    ASSERT_EQ(rig.messages.errors.size(), 1u);
    // No event text is set, so only the separator follows the base name and the file is called
    // "Run - .leq". The message must carry the system's reason, which for a path below a plain
    // file is "Not a directory".
    EXPECT_NE(
        rig.messages.errors[0].find("NotAFolder/Run - .leq cannot be written: Not a directory"),
        std::string::npos)
        << rig.messages.errors[0];
    EXPECT_EQ(rig.view.title, earlier);
    EXPECT_EQ(GetFixedText(rig.settings.currentLogFile), earlier);
    EXPECT_EQ(rig.engine->State().intervalCount, intervals);  // the measurement goes on
    EXPECT_TRUE(rig.device.IsOpen());
}

TEST(LogSession, ManualStartRunsTheDialogAndTheSchedulerMakesItWait)
{
    EngineRig rig(250, 1.0);
    rig.settings.schedulerEnabled = 1;
    // The first argument chooses start or stop, and the second marks an automatic call. It is
    // false here, so the start dialog runs; the enabled scheduler then leaves the log waiting
    // instead of opening it.
    rig.engine->StartStopLog(true, false, false);
    EXPECT_EQ(rig.prompts.startDialogs, 1);
    EXPECT_FALSE(rig.engine->Logging());
    EXPECT_TRUE(rig.log.starts.empty());
    EXPECT_EQ(rig.engine->PendingRequests(), 0u);  // no "scheduled start failed" for a wait
}

TEST(LogSession, GuidelinePreconditions)
{
    struct Case {
        std::int32_t guideline;
        bool slave;
        int deviceWeighting;
        bool octaves;
        const char* refusal;  // null: the log starts
    };
    // Device weighting 1 is A. In slave mode the engine does not change the device, so under a
    // guideline that needs A a device on 2 or 3 is refused. The fourth row has A already and fails
    // only on the octave data it asks for. The generic guideline accepts 2 as it is.
    const Case cases[] = {
        {kGuidelineBritish, true, 2, false, kBritishRefusal},
        {kGuidelineSpInfo, true, 3, false,
         "The SP INFO guideline require that the weighting is set to A-weighting !\n\nLog is not "
         "started, please tell the administrator to change the weighting."},
        {kGuidelineBritishIndustrial, true, 2, false, kBritishRefusal},
        {kGuidelineBritishIndustrial, false, 1, true,
         "The British industrial guideline require full octave band data !\n\nLog is not started, "
         "please verify that your Norvex device support octave band data."},
        {kGuidelineBritish, false, 2, false, nullptr},  // master mode sets A itself
        {kGuidelineGeneric, true, 2, false, nullptr},
    };
    for (const Case& c : cases) {
        // A new rig for each row keeps the weighting, messages and log state of one case out of
        // the next.
        EngineRig rig(250, 1.0);
        rig.logInfo.guideline = c.guideline;
        rig.logInfo.guidelineParams.britishIndustrial.octaveLogging = c.octaves ? 1 : 0;
        rig.engine->SetSlaveMode(c.slave);
        rig.device.weighting = c.deviceWeighting;
        rig.StartLog();
        EXPECT_EQ(rig.engine->Logging(), c.refusal == nullptr) << c.guideline;
        if (c.refusal != nullptr) {
            // The refusal must come first. Further errors from the failed start are allowed, so
            // the number of messages is not checked.
            ASSERT_FALSE(rig.messages.errors.empty());
            EXPECT_EQ(rig.messages.errors.front(), c.refusal);
            EXPECT_TRUE(rig.device.IsOpen()) << "reading resumes after a refusal";
        }
    }
}

TEST(LogSession, BritishStartForcesAFastAndAValidPeriod)
{
    EngineRig rig(250, 1.0);
    rig.logInfo.guideline = kGuidelineBritish;
    // The start corrects these values instead of refusing: the period of 30000 becomes 60, fast
    // time weighting is switched on and weighting 2 becomes A.
    rig.logInfo.guidelineParams.british.periodLength = 30000;
    rig.settings.timeWeightingFast = 0;
    rig.engine->SetWeighting(2);
    rig.StartLog();
    ASSERT_TRUE(rig.engine->Logging());
    // The engine counts weightings from 0 and the device from 1, so A is 0 here and 1 in the
    // device check below.
    EXPECT_EQ(rig.engine->Weighting(), 0);
    EXPECT_EQ(rig.settings.timeWeightingFast, 1);
    EXPECT_EQ(rig.logInfo.guidelineParams.british.periodLength, 60);
    EXPECT_EQ(rig.device.weighting, 1);  // written to the device
}

TEST(LogSession, NoDeviceOpensSetup)
{
    EngineRig rig(250, 1.0);
    // A zero in the first address means that no device is selected. The start then reports this
    // and opens the device setup once.
    rig.settings.deviceAddress[0] = 0;
    rig.StartLog();
    EXPECT_FALSE(rig.engine->Logging());
    EXPECT_EQ(rig.messages.errors.front(), "There is no device selected!");
    EXPECT_EQ(rig.view.deviceSetups, 1);
}

TEST(LogSession, FailedAutomaticStartIsReported)
{
    EngineRig rig(250, 1.0);
    // The log itself refuses to open, although nothing in the settings forbids the start. An
    // automatic start has no dialog to show that, so the failure must end up as an error message.
    rig.log.startWorks = false;
    rig.StartLog();
    EXPECT_FALSE(rig.engine->Logging());
    EXPECT_EQ(rig.messages.errors.back(), "Failed to start scheduled log!");
}

TEST(LogSession, StopAsksFirstUnlessAutomatic)
{
    EngineRig rig(250, 1.0);
    rig.StartLog();
    rig.messages.answerYes = false;
    // Not automatic, so the user is asked; the answer No leaves the log running.
    rig.engine->StartStopLog(false, false, false);
    EXPECT_TRUE(rig.engine->Logging());
    EXPECT_EQ(rig.messages.questions.back(), "Do you want to stop the log operation?");

    rig.settings.stopPasswordRequired = 1;
    SetFixedText(rig.settings.stopPassword, "s3cret");
    rig.prompts.passwordOk = true;
    // The answer to questions is still No, yet the log stops: with a stop password required, the
    // password prompt takes the place of the question.
    rig.engine->StartStopLog(false, false, false);
    EXPECT_EQ(rig.prompts.askedPassword, "s3cret");
    EXPECT_FALSE(rig.engine->Logging());
    EXPECT_EQ(rig.log.stops, 1);
    // After a completed stop the finished file is handed over for loading.
    EXPECT_EQ(rig.prompts.loaded, rig.LogPath("Run.leq"));
}

TEST(LogSession, CancelledCalibrationAfterTheLogStillClosesTheFile)
{
    EngineRig rig(250, 1.0);
    rig.StartLog();
    // Switched on only after the start. Set earlier, the cancelled calibration would have kept the
    // log from starting at all.
    rig.settings.micCalibrationRequired = 1;
    rig.prompts.calibrationOk = false;
    rig.engine->StartStopLog(false, true, false);
    // The cancelled calibration must not leave the file open: the log is stopped once all the
    // same, and only the loading of the finished file is skipped.
    EXPECT_EQ(rig.log.stops, 1);
    EXPECT_FALSE(rig.engine->Logging());
    EXPECT_TRUE(rig.prompts.loaded.empty());
}

// The calibration read the device's record in its own session: the session takes it without
// asking the device again, and the log closes with the sensitivity the calibration left.
TEST(LogSession, CalibrationAfterTheLogTakesTheDevicesRecordFromTheCalibration)
{
    EngineRig rig(250, 1.0);
    rig.StartLog();
    rig.settings.micCalibrationRequired = 1;
    // A reference into the prompts fake, so the fields set below are what the calibration hands
    // back to the engine.
    DeviceIdentity& record = rig.prompts.calibratedRecord;
    record.known = true;
    record.info.micClass = 1;
    record.fieldCalibrationRead = true;
    record.fieldCalibration = 0.8;
    record.facts.effectiveSensitivity = 0.0425;
    // Taken just before the stop; an equal count afterwards proves that the device was not opened
    // again for its record.
    const int opensBefore = rig.device.opens;
    rig.engine->StartStopLog(false, true, false);
    EXPECT_EQ(rig.log.stops, 1);
    // The calibration has to finish before the log is closed, since the stop is given its result.
    // The same 0.0425 must reach both the log and the settings.
    EXPECT_DOUBLE_EQ(rig.log.stopSensitivity, 0.0425);
    EXPECT_DOUBLE_EQ(rig.settings.micSensitivity[0], 0.0425);
    EXPECT_EQ(rig.settings.micClass[0], 1);
    EXPECT_EQ(rig.device.opens, opensBefore);
    EXPECT_TRUE(rig.messages.errors.empty());
}

TEST(LogSession, CancelledCalibrationBeforeTheLogLeavesItUnstarted)
{
    EngineRig rig(250, 1.0);
    rig.settings.micCalibrationRequired = 1;
    rig.prompts.calibrationOk = false;
    rig.StartLog();
    EXPECT_FALSE(rig.engine->Logging());
    EXPECT_TRUE(rig.log.starts.empty());
    // Only the log is given up; the device is open for reading after the cancelled start.
    EXPECT_TRUE(rig.device.IsOpen());
}

TEST(LogSession, RestartNumbersTheFiles)
{
    EngineRig rig(1000, 1.0);
    rig.settings.restartInterval = 5;
    rig.StartLog();
    for (int restart = 0; restart < 2; ++restart) {
        // Five seconds of readings reach the restart interval of 5 and queue the restart, which
        // the next call carries out.
        rig.ReadFor(60.0, 5);
        rig.engine->ProcessPendingRequests();
    }
    // One start by hand and two restarts make three starts but two stops, because the last log is
    // still running.
    ASSERT_EQ(rig.log.starts.size(), 3u);
    EXPECT_EQ(rig.log.starts[1].path, rig.LogPath("Run(1).leq"));
    EXPECT_EQ(rig.log.starts[2].path, rig.LogPath("Run(2).leq"));
    EXPECT_EQ(rig.log.stops, 2);
    EXPECT_TRUE(rig.engine->Logging());
}

TEST(LogSession, ThresholdStartIsQueuedNotRunInsideTheReading)
{
    EngineRig rig(250, 1.0);
    rig.settings.autoStartOnThreshold = 1;
    rig.settings.slowThreshold = 90.0;
    rig.Read(80.0, 250);
    EXPECT_EQ(rig.engine->PendingRequests(), 0u);
    // Both 91 and 92 exceed the threshold of 90, but they leave a single request. The log opens
    // only when the queue is processed, outside the reading that asked for it.
    rig.Read(91.0, 250);
    rig.Read(92.0, 250);
    EXPECT_FALSE(rig.engine->Logging());
    EXPECT_EQ(rig.engine->PendingRequests(), 1u);
    rig.engine->ProcessPendingRequests();
    EXPECT_TRUE(rig.engine->Logging());
}

TEST(LogSession, ScheduledDurationStopsTheLog)
{
    EngineRig rig(1000, 1.0);
    rig.settings.schedulerEnabled = 1;
    rig.settings.scheduledDuration = 10;
    // The start is stored as a second of the UTC day, so the remainder by 86400 makes it due at
    // the current clock time. The UTC zone set below rules out a daylight saving shift.
    rig.settings.scheduledStart = static_cast<std::uint32_t>(rig.clock.utc % 86400);
    setenv("TZ", "UTC0", 1);
    tzset();
    rig.engine->OnReadingTick(IReadingTimer::kReadingTimerId);
    rig.engine->ProcessPendingRequests();
    ASSERT_TRUE(rig.engine->Logging());
    EXPECT_TRUE(rig.engine->Run().startedBySchedule);
    // Nine of the ten scheduled seconds leave the log running, and the tenth queues the stop.
    // Checking both sides catches a duration that is off by one second.
    rig.ReadFor(60.0, 9);
    rig.engine->ProcessPendingRequests();
    EXPECT_TRUE(rig.engine->Logging());
    rig.ReadFor(60.0, 1);
    rig.engine->ProcessPendingRequests();
    EXPECT_FALSE(rig.engine->Logging());
}

TEST(LogSession, ConfirmQuit)
{
    EngineRig rig(250, 1.0);
    EXPECT_TRUE(rig.engine->ConfirmQuit());
    rig.settings.schedulerEnabled = 1;
    rig.messages.answerYes = false;
    // With the scheduler on, quitting is a question whose preset answer is No, so a careless
    // confirmation does not lose the scheduled logs.
    EXPECT_FALSE(rig.engine->ConfirmQuit());
    EXPECT_EQ(rig.messages.questions.back(),
              "The log scheduler is enabled, are you sure that you want to quit?");
    EXPECT_EQ(rig.messages.presets.back(), IMessageSink::Preset::No);
    // Turned off again so that the running log is the one reason left. It gives an error instead
    // of a question, and the user cannot override it.
    rig.settings.schedulerEnabled = 0;
    rig.StartLog();
    EXPECT_FALSE(rig.engine->ConfirmQuit());
    EXPECT_EQ(rig.messages.errors.back(),
              "Log is in progress, please stop the log before you quit.");
}

TEST(LogSession, DateAndEventNameOnTheDayOfTheLog)
{
    // The date in the name is a local one, so the zone is fixed to make the result independent of
    // the machine.
    setenv("TZ", "UTC0", 1);
    tzset();
    EngineRig rig(250, 1.0);
    rig.clock.utc = 1234180800;  // 2009-02-09 12:00 UTC
    // 3 asks for event and date together, as in the name tests; the generic guideline writes the
    // date as "Feb 9 2009".
    rig.settings.nameAndStartupFlags = 3;
    SetFixedText(rig.logInfo.event, "Hall");
    rig.logInfo.guideline = kGuidelineGeneric;
    ASSERT_TRUE(rig.engine->ComposeLogFileName());
    EXPECT_EQ(GetFixedText(rig.settings.currentLogFile),
              rig.LogPath("Run - Hall - Feb 9 2009.leq"));
}

// Names are UTF-8 throughout; the event comes from the log information, which keeps it in
// Windows-1252 as the log file does.
TEST(LogSession, NonAsciiEventsAndFoldersMakeUtf8Names)
{
    // The event byte E4 must become U+00E4, which takes the two bytes C3 A4 in UTF-8. The last
    // folder has no form in Windows-1252, so it survives only if the path is never converted to
    // that code page.
    const struct {
        const char* folder;
        const char* event;  // Windows-1252
        const char* expected;
    } cases[] = {
        {"M\u00e4tning", "Hall \xE4", "M\u00e4tning/Run - Hall \u00e4.leq"},
        {"Stra\u00dfe", "Gro\xDF", "Stra\u00dfe/Run - Gro\u00df.leq"},
        {"\u6e2c\u5b9a", "Hall", "\u6e2c\u5b9a/Run - Hall.leq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EngineRig rig(250, 1.0);
        std::filesystem::create_directory(rig.folder / c.folder);
        SetFixedText(rig.settings.logBaseName, rig.LogPath(std::string(c.folder) + "/Run.leq"));
        rig.settings.nameAndStartupFlags = kFlagAppendEvent;
        SetFixedText(rig.logInfo.event, c.event);
        ASSERT_TRUE(rig.engine->ComposeLogFileName());
        EXPECT_EQ(GetFixedText(rig.settings.currentLogFile), rig.LogPath(c.expected));
        // The next start of the same name is numbered.
        std::ofstream(rig.LogPath(c.expected)).put('x');
        ASSERT_TRUE(rig.engine->ComposeLogFileName());
        const std::string expected(c.expected);
        // Cutting the four characters of ".leq" leaves room for the number, so "Run - Hall.leq"
        // becomes "Run - Hall(1).leq".
        EXPECT_EQ(GetFixedText(rig.settings.currentLogFile),
                  rig.LogPath(expected.substr(0, expected.size() - 4) + "(1).leq"));
    }
}

TEST(NotificationQueue, KeepsOrderAndCoalescesRepeats)
{
    CNotificationQueue queue;
    std::vector<NotificationId> handled;
    // The handler posts while the queue is being drained. The new entry must go behind those
    // already waiting and still be handled by the same Drain.
    queue.SetHandler([&](const Notification& n) {
        handled.push_back(n.id);
        if (n.id == NotificationId::StopReadingRequest) {
            queue.Post(Notification::Of(NotificationId::StartReadingRequest));
        }
    });
    // The two restart requests merge into one, so three entries wait. Handling StopReadingRequest
    // appends StartReadingRequest after MailWakeRequest, which makes four calls in all.
    queue.Post(Notification::Of(NotificationId::LogRestartRequest));
    queue.Post(Notification::Of(NotificationId::LogRestartRequest));
    queue.Post(Notification::Of(NotificationId::StopReadingRequest));
    queue.Post(Notification::Of(NotificationId::MailWakeRequest));
    queue.Drain();
    EXPECT_EQ(handled, (std::vector<NotificationId>{
                           NotificationId::LogRestartRequest, NotificationId::StopReadingRequest,
                           NotificationId::MailWakeRequest, NotificationId::StartReadingRequest}));
    EXPECT_EQ(queue.Pending(), 0u);
}

}  // namespace
}  // namespace quorvant::test
