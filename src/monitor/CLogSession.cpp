/*
 * Carries a log from the start command to the closed file. A start checks the device address, runs
 * the dialog unless it is automatic, composes and tests the file name, and then waits for the
 * device's weighting. The answer continues in FinishStart, which stops reading, checks calibration
 * and guideline, creates the log and queues the request to read again. Stop closes the file and,
 * unless forced, reads it back before the log is shown and mailed. The logging flag in the shared
 * context and startPending_ together tell whether a command starts, cancels, stops or does
 * nothing.
 */
#include "monitor/CLogSession.h"

#include <ctime>
#include <filesystem>

#include "core/AtomicFile.h"
#include "core/FixedText.h"
#include "core/IMessageSink.h"
#include "core/TextCodec.h"
#include "leq/CRemainingLEQ.h"
#include "leq/LogInfoRecord.h"
#include "monitor/CAcquisitionCycle.h"
#include "monitor/CLogScheduler.h"
#include "monitor/ILogPrompts.h"
#include "monitor/IMailWakeHook.h"
#include "monitor/IMonitorClock.h"
#include "monitor/IMonitorView.h"
#include "monitor/LogFileName.h"
#include "monitor/MonitorContext.h"
#include "monitor/WeightingCodes.h"
#include "settings/SettingsRecord.h"

namespace quorvant {

namespace {

constexpr std::int32_t kShortestGuidelinePeriod = 60;
constexpr std::int32_t kLongestGuidelinePeriod = 28800;

const char* const kWaitingForWeighting = "Waiting for the weighting of the Norvex device...";
const char* const kNoDevice = "There is no device selected!";
const char* const kNameTooLong = "The filename is to long, please change to a shorter filename!";
const char* const kBritishNeedsA =
    "The British guideline require that the weighting is set to A-weighting !\n\nLog is not "
    "started, please tell the administrator to change the weighting.";
const char* const kSpInfoNeedsA =
    "The SP INFO guideline require that the weighting is set to A-weighting !\n\nLog is not "
    "started, please tell the administrator to change the weighting.";
const char* const kIndustrialNeedsOctaves =
    "The British industrial guideline require full octave band data !\n\nLog is not started, "
    "please verify that your Norvex device support octave band data.";
const char* const kStopQuestion = "Do you want to stop the log operation?";
const char* const kNoData = "The logfile contained no data!";
const char* const kOpenFailed = "Failed to open the logfile!";
const char* const kScheduledStartFailed = "Failed to start scheduled log!";
const char* const kQuitWhileLogging = "Log is in progress, please stop the log before you quit.";
const char* const kQuitWithScheduler =
    "The log scheduler is enabled, are you sure that you want to quit?";

// A value outside the range becomes the shortest period, not the nearest limit: 30000 turns into
// 60, not 28800.
void KeepPeriodInRange(std::int32_t& period)
{
    if (period < kShortestGuidelinePeriod || period > kLongestGuidelinePeriod) {
        period = kShortestGuidelinePeriod;
    }
}

}  // namespace

CLogSession::CLogSession(MonitorContext& context, CAcquisitionCycle& cycle)
    : context_(context), cycle_(cycle)
{
}

// A stop that arrives while a start still waits for the device only calls that start off, as there
// is no file to close yet. With no log and no waiting start, a stop does nothing.
void CLogSession::StartStopLog(bool start, bool automatic, bool forced)
{
    if (start) {
        Start(automatic);
    } else if (startPending_) {
        CancelPendingStart();
    } else if (context_.run.logging) {
        Stop(automatic, forced);
    }
}

bool CLogSession::DeviceConfigured() const
{
    return IsDeviceAddress(DeviceAddress());
}

std::uint32_t CLogSession::DeviceAddress() const
{
    return context_.settings.deviceAddress[MeterSlot(context_.settings)];
}

// The flag and the view change together here. Refused starts also call it with false, although the
// flag is already false, so that the view cannot go on showing a log that never began.
void CLogSession::SetLogging(bool logging)
{
    context_.run.logging = logging;
    context_.ports.view.SetLoggingState(logging);
}

void CLogSession::Start(bool automatic)
{
    // A repeated start is dropped without a message. The start-up path relies on this, since it
    // queues a second start behind its first one.
    if (context_.run.logging || startPending_) {
        return;
    }
    if (!DeviceConfigured()) {
        context_.ports.messages.ShowError(kNoDevice);
        context_.ports.view.OpenDeviceSetup();
        SetLogging(false);
        return;
    }
    // The start dialog may name the new log: the window keeps this one's name if it fails.
    const std::string previousName = GetFixedText(context_.settings.currentLogFile);
    // False covers both a cancelled dialog and one that armed the scheduler. Either way no log
    // runs now, and ShowStartOutcome sets the view accordingly.
    if (!automatic && !RunStartDialog()) {
        ShowStartOutcome(automatic);
        return;
    }
    if (!ComposeLogFileName()) {
        context_.ports.messages.ShowError(kNameTooLong);
        SetLogging(false);
        return;
    }
    // The file is tested before the wait for the device, so that a bad path is reported at once.
    // RefuseLogFile has then already told the user and restored the name, which leaves nothing to
    // do here but return.
    if (!LogFileWritable(previousName)) {
        return;
    }
    cycle_.GetDeviceFacts(true);
    TakeStartTemperature();
    AwaitDeviceWeighting(automatic, previousName);
}

// The header, the toolbar and the device must agree on the weighting: the device is brought to
// (master mode) or asked for (slave mode) the log's weighting first, and the log starts with
// its answer. Reading goes on meanwhile. The facts and the weather asked above follow it: until
// they come, those read last stand.
void CLogSession::AwaitDeviceWeighting(bool automatic, const std::string& previousName)
{
    // Set before the request goes out, so that an answer given within the call still finds the
    // flag set and leaves it cleared.
    startPending_ = true;
    // Each start has its own number, which the callback keeps. If start 3 is cancelled the counter
    // goes to 4, and a new start makes it 5; a late answer to start 3 then matches neither and is
    // dropped. The flag alone could not tell the two starts apart.
    const std::uint64_t attempt = ++startAttempt_;
    context_.ports.view.ShowDeviceWait(kWaitingForWeighting);
    cycle_.AlignWeightingForLog(context_.ports.logInfo.guideline,
                                [this, automatic, previousName, attempt](int code) {
                                    if (attempt != startAttempt_) {
                                        return;  // the start was called off meanwhile
                                    }
                                    startPending_ = false;
                                    context_.ports.view.ShowDeviceWait({});
                                    // Only a code above zero counts as an answer from the device.
                                    // The start goes on without one too, but the guideline check
                                    // then treats the weighting as unknown.
                                    FinishStart(automatic, previousName, code > 0);
                                });
}

// Raising the counter is what disarms the callback still on its way; clearing startPending_ alone
// would let it finish the start later.
void CLogSession::CancelPendingStart()
{
    ++startAttempt_;
    startPending_ = false;
    context_.ports.view.ShowDeviceWait({});
    SetLogging(false);
}

void CLogSession::FinishStart(bool automatic, const std::string& previousName,
                              bool deviceWeightingKnown)
{
    // Asked a second time because the read requested in Start may have been answered during the
    // wait.
    TakeStartTemperature();
    // Handed to ProcessNow and not posted, because the calibration and the set-up of the new log
    // below must not have to wait for the queue. Every way out of this method asks for reading
    // again, directly or through Refuse; a new early return must do the same or the meter stays
    // still.
    context_.queue.ProcessNow(Notification::Of(NotificationId::StopReadingRequest));
    if (!CalibrateIfRequired()) {
        context_.queue.Post(Notification::Of(NotificationId::StartReadingRequest));
        SetLogging(false);
        return;
    }
    if (!MeetGuidelinePreconditions(deviceWeightingKnown)) {
        return;
    }
    // Must come before the request is filled in: it may switch off logWeather, and the guideline
    // check above may have changed the weighting and the time weighting that are copied below.
    PrepareNewLog();
    SettingsRecord& settings = context_.settings;
    LiveLogStart request;
    request.path = GetFixedText(settings.currentLogFile);
    request.weighting = context_.run.weighting;
    request.slow = settings.timeWeightingFast == 0;
    const int slot = MeterSlot(settings);
    // Slot 2 is logged as input 0, while slots 0 and 1 keep their own number.
    request.input = slot == 2 ? 0 : slot;
    request.periodSeconds = settings.guidelinePeriodLength;
    request.weatherIncluded = settings.logWeather != 0;
    context_.run.logging = context_.ports.liveLog.StartLiveLog(request);
    context_.queue.Post(Notification::Of(NotificationId::StartReadingRequest));
    if (!context_.run.logging) {
        RefuseLogFile(previousName, "it could not be created");
    }
    ShowStartOutcome(automatic);
}

// Serves both a finished attempt and a dialog that led to no log. A failed automatic start queues
// its message for the engine to show, while a start by the user ends quietly here because its
// reason, if there is one, has already been shown.
void CLogSession::ShowStartOutcome(bool automatic)
{
    context_.ports.view.SetLoggingState(context_.run.logging);
    if (!context_.run.logging) {
        if (automatic) {
            context_.queue.Post(Notification::Of(NotificationId::ScheduledStartFailed));
        }
        return;
    }
    context_.ports.view.UpdateTitles(GetFixedText(context_.settings.currentLogFile));
    context_.ports.view.RefreshTabView();
}

bool CLogSession::LogFileWritable(const std::string& previousName)
{
    std::string reason;
    if (CanReplaceFile(GetFixedText(context_.settings.currentLogFile), reason)) {
        return true;
    }
    RefuseLogFile(previousName, reason);
    return false;
}

void CLogSession::RefuseLogFile(const std::string& previousName, const std::string& reason)
{
    // Nothing of the log that never started remains: the window keeps the previous name.
    const std::string name = GetFixedText(context_.settings.currentLogFile);
    // The refused name was copied out first, because the message below still quotes it after the
    // setting has gone back to the previous one.
    SetFixedText(context_.settings.currentLogFile, previousName);
    context_.ports.view.UpdateTitles(previousName);
    SetLogging(false);
    context_.ports.messages.ShowError("Failed to start the log!\n\nThe logfile " + name +
                                      " cannot be written: " + reason + ".");
}

void CLogSession::TakeStartTemperature()
{
    context_.RefreshWeather();  // a background read answers later; the newest read is taken
    const double temperature = context_.run.latestWeather.temperature;
    // A temperature of -255 or below is not taken, so the header keeps the value it had; -12.5
    // would be stored.
    if (temperature > -255.0) {
        context_.ports.logInfo.startTemperature = temperature;
    }
}

bool CLogSession::CalibrateIfRequired()
{
    if (context_.settings.micCalibrationRequired == 0) {
        return true;
    }
    context_.queue.Post(Notification::Of(NotificationId::StopReadingRequest));
    DeviceIdentity record;
    if (!context_.ports.prompts.RunMicCalibration(record)) {
        return false;
    }
    // Reached only when the calibration was completed, so a cancelled one hands no record to the
    // cycle.
    cycle_.TakeDeviceRecord(0, DeviceAddress(), record);
    return true;
}

// Meant for refusals after FinishStart has stopped reading, which is why it also asks for reading
// again. The earlier refusals in Start have stopped nothing and do not use it.
void CLogSession::Refuse(const std::string& message)
{
    context_.ports.messages.ShowError(message);
    SetLogging(false);
    context_.queue.Post(Notification::Of(NotificationId::StartReadingRequest));
}

// The run's weighting has to be A before ResetLeq, which brings the device to it in master mode.
// The fast time weighting set last is read by FinishStart, so a log under these guidelines is
// never requested as slow.
void CLogSession::RequireAWeighting()
{
    context_.run.weighting = kWeightingA;
    cycle_.ResetLeq();  // in master mode this writes A to the device
    context_.ports.view.ShowWeighting(kWeightingA);
    context_.settings.timeWeightingFast = 1;
}

// A false result means that Refuse has already reported the reason and ended the start. In master
// mode a weighting other than A is refused only if the device answered: with C set and no answer,
// the start goes on and RequireAWeighting switches to A. The settings and periods are changed only
// after a guideline's checks have passed, so a refusal leaves them as they were.
bool CLogSession::MeetGuidelinePreconditions(bool deviceWeightingKnown)
{
    LogInfoRecord& info = context_.ports.logInfo;
    // In slave mode the device's weighting is the log's; in master mode A was just written, and
    // a device that answered it measures otherwise has refused it.
    const bool refusesOtherThanA =
        context_.run.weighting != kWeightingA && (context_.run.slaveMode || deviceWeightingKnown);
    switch (info.guideline) {
        case kGuidelineBritish:
            if (refusesOtherThanA) {
                Refuse(kBritishNeedsA);
                return false;
            }
            RequireAWeighting();
            KeepPeriodInRange(info.guidelineParams.british.periodLength);
            return true;
        case kGuidelineSpInfo:
            if (refusesOtherThanA) {
                Refuse(kSpInfoNeedsA);
                return false;
            }
            RequireAWeighting();
            return true;
        case kGuidelineBritishIndustrial:
            if (refusesOtherThanA) {
                Refuse(kBritishNeedsA);
                return false;
            }
            // Octave data seen in the run or reported by the device is enough; the start is
            // refused only when both lack it and the guideline's octave logging is on.
            if (info.guidelineParams.britishIndustrial.octaveLogging != 0 &&
                !context_.run.octaveDataAvailable && !context_.ports.device.OctaveDataAvailable()) {
                Refuse(kIndustrialNeedsOctaves);
                return false;
            }
            RequireAWeighting();
            KeepPeriodInRange(info.guidelineParams.britishIndustrial.periodLength);
            return true;
        default:
            return true;
    }
}

void CLogSession::PrepareNewLog()
{
    SettingsRecord& settings = context_.settings;
    // Switched off in the settings themselves, so FinishStart then requests a log without weather
    // and later logs stay without it until the setting is turned on again.
    if (!context_.run.weatherSensors) {
        settings.logWeather = 0;
    }
    if (settings.remainingLeqRestartAtLogStart != 0) {
        // Resetting with its own current values restarts the budget and leaves its duration,
        // target and threshold as they were set.
        CRemainingLEQ& remaining = context_.ports.remaining;
        remaining.Reset(remaining.PerformanceTime(), remaining.TargetLeq(),
                        remaining.RestartWhenFinished(), remaining.Threshold(),
                        remaining.UseThreshold());
    }
    cycle_.ResetLeq();
    cycle_.RestartClock();
}

// The password takes the place of the yes/no question; the user never gets both.
bool CLogSession::ConfirmStop()
{
    const SettingsRecord& settings = context_.settings;
    if (settings.stopPasswordRequired != 0) {
        return context_.ports.prompts.AskStopPassword(GetFixedText(settings.stopPassword));
    }
    return context_.ports.messages.AskYesNo(kStopQuestion, IMessageSink::Preset::Yes);
}

void CLogSession::Stop(bool automatic, bool forced)
{
    if (!forced && !automatic && !ConfirmStop()) {
        // The view may already show the log as stopped when the user declines, so it is told again
        // that logging goes on.
        context_.ports.view.SetLoggingState(true);
        return;
    }
    bool calibrated = true;
    // Calibration comes before the file is closed because StopLiveLog is given the microphone
    // sensitivity as it stands afterwards.
    if (context_.settings.micCalibrationRequired != 0) {
        context_.queue.Post(Notification::Of(NotificationId::StopReadingRequest));
        DeviceIdentity record;
        calibrated = context_.ports.prompts.RunMicCalibration(record);
        if (calibrated) {
            cycle_.TakeDeviceRecord(0, DeviceAddress(), record);
        }
    }
    // The file is closed whatever the calibration's outcome: the log must never stay open.
    const SettingsRecord& settings = context_.settings;
    context_.ports.liveLog.StopLiveLog(settings.micSensitivity[0]);
    context_.queue.Post(Notification::Of(NotificationId::StartReadingRequest));
    SetLogging(false);
    // After a cancelled calibration the log is closed, but it is neither read back nor mailed.
    if (!calibrated) {
        return;
    }
    // A forced stop, such as the one in Restart, skips reading the file back and leaves
    // startedBySchedule alone, so the log that follows still counts as started by the schedule.
    if (!forced) {
        context_.run.startedBySchedule = false;
        bool containedNoData = false;
        if (!context_.ports.prompts.LoadLog(GetFixedText(settings.currentLogFile),
                                            containedNoData)) {
            // A log that cannot be read back is not sent: the receiver could not read it either.
            context_.ports.messages.ShowError(containedNoData ? kNoData : kOpenFailed);
            return;
        }
    }
    ShowFinishedLog();
}

void CLogSession::ShowFinishedLog()
{
    const std::string fileName = GetFixedText(context_.settings.currentLogFile);
    context_.ports.view.UpdateTitles(fileName);
    context_.ports.view.RefreshTabView();
    MailFinishedLog();
}

void CLogSession::MailFinishedLog()
{
    const std::string fileName = GetFixedText(context_.settings.currentLogFile);
    IMailWakeHook* mail = context_.ports.mail;
    if (mail != nullptr && mail->MailSchedule().enabled) {
        // The file name is handed over before the wake request is queued, so the sender already
        // has it when it is woken.
        mail->PrepareMail(fileName);
        context_.queue.Post(Notification::Of(NotificationId::MailWakeRequest));
    }
}

bool CLogSession::RunStartDialog()
{
    // While this flag is set the engine's reading tick skips the scheduled-start check, so no
    // scheduled log can begin beneath the open dialog.
    context_.run.startDialogOpen = true;
    TakeStartTemperature();
    const bool ok =
        context_.ports.prompts.RunStartLoggingDialog(context_.settings, context_.ports.logInfo);
    context_.run.startDialogOpen = false;
    // With the scheduler on, OK arms it; the log waits for its start time.
    return ok && context_.settings.schedulerEnabled == 0;
}

bool CLogSession::ComposeLogFileName()
{
    SettingsRecord& settings = context_.settings;
    const auto now = static_cast<std::time_t>(context_.ports.clock.UtcNow());
    std::tm local{};
    localtime_r(&now, &local);
    LogNameParts parts;
    parts.baseName = GetFixedText(settings.logBaseName);
    parts.currentName = GetFixedText(settings.currentLogFile);
    // The event is kept in Windows-1252, as the log file stores it; names are UTF-8.
    parts.event = Cp1252ToUtf8(GetFixedText(context_.ports.logInfo.event));
    parts.nameFlags = settings.nameAndStartupFlags;
    parts.guideline = context_.ports.logInfo.guideline;
    // std::tm counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    std::string composed;
    const auto exists = [](const std::string& path) {
        std::error_code ignored;
        // With an error code the call does not throw; a path that cannot be examined counts as not
        // existing.
        return std::filesystem::exists(path, ignored);
    };
    // The qualifier reaches the free function, as the bare name would find this method. The length
    // is counted in bytes of UTF-8, so an accented letter takes two. On failure the current file
    // name stays unchanged.
    if (!quorvant::ComposeLogFileName(parts, exists, composed) ||
        composed.size() > kLongestLogFileName) {
        return false;
    }
    SetFixedText(settings.currentLogFile, composed);
    return true;
}

bool CLogSession::ConfirmQuit()
{
    if (context_.run.logging) {
        context_.ports.messages.ShowError(kQuitWhileLogging);
        return false;
    }
    if (context_.settings.schedulerEnabled != 0) {
        // Quitting ends the scheduled logs, so Enter must not do it.
        return context_.ports.messages.AskYesNo(kQuitWithScheduler, IMessageSink::Preset::No);
    }
    return true;
}

// Unlike Stop, it does not ask for reading to begin again, and it does not read the file back.
void CLogSession::EndForExit()
{
    if (!context_.run.logging) {
        return;
    }
    context_.ports.liveLog.StopLiveLog(context_.settings.micSensitivity[0]);
    SetLogging(false);
    MailFinishedLog();
}

void CLogSession::Restart()
{
    {
        // Waits while the e-mail sender copies its settings.
        CMutexLocker lock(context_.measurementLock);
    }
    StartStopLog(false, false, true);
    // Queued and not called directly, so that it comes after the reading request that the stop has
    // just posted.
    context_.queue.Post(Notification::LogStart(true));
}

void CLogSession::CheckScheduledStart()
{
    const SettingsRecord& settings = context_.settings;
    const std::int64_t now = context_.ports.clock.UtcNow();
    if (!CLogScheduler::IsStartSecond(now, settings.scheduledStart, settings.readingRateMs,
                                      CLogScheduler::DaylightSavingAt(now))) {
        context_.ports.view.ToggleStartFlash();
        return;
    }
    context_.run.startedBySchedule = true;
    // The scheduled run time starts from zero with each scheduled log.
    context_.run.scheduledRunMs = 0;
    if (settings.useScheduledDurationForRemainingLeq != 0 && settings.scheduledDuration > 0) {
        CRemainingLEQ& remaining = context_.ports.remaining;
        // The scheduled duration becomes the budget's period, and restarting is turned on whatever
        // it was before; the target and threshold are kept.
        remaining.Reset(settings.scheduledDuration, remaining.TargetLeq(), true,
                        remaining.Threshold(), remaining.UseThreshold());
    }
    StartStopLog(true, true, false);
}

}  // namespace quorvant
