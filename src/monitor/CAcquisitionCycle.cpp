/*
 * Drives the measurement from device to display. Starting to read opens the device, clears the
 * measurement and starts the timer; each poll result then passes through OnPollDone into
 * ProcessReading, which checks it, advances the clock, looks after log timing, stores the levels,
 * closes due intervals and feeds the displays. These steps share one measurement state, guarded by
 * the measurement lock, and later steps rely on the elapsed time set by earlier ones. Slow
 * questions to the device go to a background reader, and its answers are checked against an
 * address, a generation or an attempt number so that stale ones are dropped.
 */
#include "monitor/CAcquisitionCycle.h"

#include <cmath>

#include "core/FixedText.h"
#include "core/IMessageSink.h"
#include "leq/CRemainingLEQ.h"
#include "leq/LogInfoRecord.h"
#include "monitor/ElapsedText.h"
#include "monitor/IMailWakeHook.h"
#include "monitor/IMonitorClock.h"
#include "monitor/IMonitorView.h"
#include "monitor/IReadingTimer.h"
#include "monitor/ISplWindow.h"
#include "monitor/MonitorContext.h"
#include "settings/SettingsRecord.h"

namespace quorvant {

namespace {

constexpr double kHighestValidLevel = 255.0;
// A device that does not answer is asked again this often; each try waits out its timeouts on
// the background client, not here.
constexpr std::uint32_t kSilentDeviceProbeMs = 10000;

// A device that answered a poll this shortly before is opened again without being asked first.
constexpr std::uint32_t kRecentAnswerMs = 3000;

const char* const kWaitingForDevice = "Waiting for the Norvex device to answer...";
const char* const kFieldCalibrationError = "Failed to read the field calibration!";
const char* const kTimerError =
    "Failed to start reading values from the Norvex device!\n\nPlease, restart the program.";

// Starts the remaining-LEQ calculation over with the parameters it already has, by reading each
// one back and handing it to Reset.
void ResetRemainingLeq(CRemainingLEQ& remaining)
{
    remaining.Reset(remaining.PerformanceTime(), remaining.TargetLeq(),
                    remaining.RestartWhenFinished(), remaining.Threshold(),
                    remaining.UseThreshold());
}

}  // namespace

// The windows get their lengths here so that the state has them before the first start;
// StartReadingOn sizes them again from the settings then in force.
CAcquisitionCycle::CAcquisitionCycle(MonitorContext& context)
    : context_(context), closer_(context), feed_(context), supervisor_(context)
{
    state_.SizeWindows(context_.settings);
    feed_.ResetHolds();
}

bool CAcquisitionCycle::DeviceConfigured() const
{
    return IsDeviceAddress(context_.settings.deviceAddress[MeterSlot(context_.settings)]);
}

// Clears the shown name and serial number before opening, so that those of an earlier device do
// not stay up when this one fails to open. `checkedElsewhere` means a probe or a recent poll
// already had an answer, and picks OpenKnownDevice.
bool CAcquisitionCycle::OpenDevice(std::uint32_t address, bool checkedElsewhere)
{
    context_.run.deviceName.clear();
    context_.run.deviceSerial.clear();
    context_.ports.spl.SetDeviceIdentity({}, {});
    IMonitorDevice& device = context_.ports.device;
    return checkedElsewhere ? device.OpenKnownDevice(address) : device.Open(address);
}

// Answers from the cached identity when it belongs to `address`; otherwise the device is shown as
// unknown and a background read is asked for. Each start of reading comes through here, so a
// restart while a read is on its way must not ask twice.
void CAcquisitionCycle::RequestDeviceIdentity(std::uint32_t address)
{
    if (identity_ && identityAddress_ == address) {
        TakeDeviceIdentity(*identity_, false);
        return;
    }
    TakeDeviceIdentity(DeviceIdentity{}, false);  // nothing known yet
    if (context_.run.identityPending && identityAddress_ == address) {
        return;  // already on its way
    }
    identity_.reset();
    identityAddress_ = address;
    context_.run.identityPending = true;
    // Captured by value, so the callback can tell whether ForgetDeviceRecord ran between request
    // and answer: a read asked for in generation 4 is dropped when the member has reached 5.
    const std::uint64_t generation = identityGeneration_;
    context_.reads->ReadIdentity(address,
                                 [this, address, generation](const DeviceIdentity& identity) {
                                     OnDeviceIdentity(address, generation, identity);
                                 });
}

void CAcquisitionCycle::OnDeviceIdentity(std::uint32_t address, std::uint64_t generation,
                                         const DeviceIdentity& identity)
{
    if (address != identityAddress_ || generation != identityGeneration_) {
        return;  // the device or its record changed meanwhile; a newer read is due
    }
    context_.run.identityPending = false;
    // An unknown result is not cached, so the next start of reading asks again.
    if (identity.known) {
        identity_ = identity;
    }
    // When reading has stopped meanwhile, only the cache is filled; the next start takes the
    // identity from there.
    if (context_.ports.device.IsOpen()) {
        TakeDeviceIdentity(identity, true);
    }
    // A log can start before the identity has arrived, so it is told afterwards.
    if (identity.known && context_.run.logging) {
        context_.ports.liveLog.EquipmentKnown();
    }
}

// `firstTime` is true only for an answer fresh from the device. The cached identity and the empty
// placeholder pass false, so neither raises the calibration error. An unknown identity switches
// weather and octave data off but leaves the stored description, sensitivity and class as they
// were.
void CAcquisitionCycle::TakeDeviceIdentity(const DeviceIdentity& identity, bool firstTime)
{
    SettingsRecord& settings = context_.settings;
    const int slot = MeterSlot(settings);
    const bool known = identity.known;
    context_.run.weatherSensors = known && identity.info.weatherSensorsPresent;
    context_.run.octaveDataAvailable = known && identity.octaveDataAvailable;
    if (known) {
        context_.run.deviceName = identity.info.name;
        context_.run.deviceSerial = identity.info.serialNumber;
        context_.run.deviceDescription = identity.description;
        context_.run.facts = identity.facts;
        settings.micSensitivity[slot] = identity.facts.effectiveSensitivity;
    }
    IMonitorView& view = context_.ports.view;
    view.RefreshLogInformation();
    view.UpdateTitles(GetFixedText(settings.currentLogFile));
    context_.ports.spl.SetDeviceIdentity(context_.run.deviceName, context_.run.deviceSerial);
    if (known) {
        SetFixedText(settings.deviceDescription[slot], MicrophoneName(identity.info));
        settings.micClass[slot] = static_cast<std::int16_t>(identity.info.micClass);
    }
    if (identity.fieldCalibrationRead) {
        settings.fieldCalibration[slot] = identity.fieldCalibration;
    } else if (firstTime) {
        context_.ports.messages.ShowError(kFieldCalibrationError);
    }
}

bool CAcquisitionCycle::StartReading()
{
    if (!DeviceConfigured()) {
        return false;
    }
    return StartReadingOn(context_.settings.deviceAddress[MeterSlot(context_.settings)], false);
}

void CAcquisitionCycle::StartReadingInBackground()
{
    // With the device open or a probe already on its way, a further call changes nothing.
    if (!DeviceConfigured() || context_.ports.device.IsOpen() || openPending_) {
        return;
    }
    const std::uint32_t address = context_.settings.deviceAddress[MeterSlot(context_.settings)];
    if (AnsweredRecently(address) && StartReadingOn(address, true)) {
        return;  // reading was only paused (a log start or stop, a dialog): no need to ask
    }
    openPending_ = true;
    // Each request takes a new number, and its callback acts only while that number is current. If
    // attempt 7 is pending and StopReading moves the counter to 8, answer 7 touches neither the
    // view nor the device.
    const std::uint64_t attempt = ++openAttempt_;
    context_.ports.view.ShowDeviceWait(kWaitingForDevice);
    context_.reads->ProbeDevice(address, [this, address, attempt](bool answered) {
        if (attempt != openAttempt_) {
            return;  // reading was stopped or started anew meanwhile
        }
        openPending_ = false;
        context_.ports.view.ShowDeviceWait({});
        // The settings can point to another device by the time the probe answers. The answer then
        // says nothing about the configured one, and waiting begins for that device instead.
        const bool sameDevice =
            address == context_.settings.deviceAddress[MeterSlot(context_.settings)];
        if (answered && sameDevice && StartReadingOn(address, true)) {
            return;
        }
        // StartReading does not cancel a pending probe, so the device can already be open here;
        // without this check a device being read would be treated as silent.
        if (DeviceConfigured() && !context_.ports.device.IsOpen()) {
            WaitForDevice();
        }
    });
}

// Common end of the direct and the background start. A device that is already open stays open and
// only the measurement starts over. The timer comes last, after the reset, and if it fails the
// device is closed again, so it is not left open without ticks.
bool CAcquisitionCycle::StartReadingOn(std::uint32_t address, bool checkedElsewhere)
{
    SettingsRecord& settings = context_.settings;
    IMonitorDevice& device = context_.ports.device;
    if (!device.IsOpen() && !OpenDevice(address, checkedElsewhere)) {
        return false;
    }
    context_.deviceErrors.Forget();  // the device answers: a cause found again is told again
    RequestDeviceIdentity(address);
    feed_.ResetHolds();
    state_.SizeWindows(settings);
    if (context_.ports.mail != nullptr) {
        context_.ports.mail->ResetCounters();
    }
    ResetLeq();

    context_.health.ReadingStarted(context_.ports.clock.Milliseconds());
    waitingForDevice_ = false;
    if (!StartTimer()) {
        device.Close();
        return false;
    }
    return true;
}

// Stops the timer first, so that a start made while waiting for a silent device replaces the
// running timer and takes up the present reading rate.
bool CAcquisitionCycle::StartTimer()
{
    IReadingTimer& timer = context_.ports.timer;
    timer.Stop();
    if (!timer.Start(static_cast<int>(context_.settings.readingRateMs), tickHandler_)) {
        context_.ports.messages.ShowError(kTimerError);
        return false;
    }
    return true;
}

bool CAcquisitionCycle::WaitForDevice()
{
    const std::uint32_t now = context_.ports.clock.Milliseconds();
    context_.health.DeviceNotAnswering(now);
    waitingForDevice_ = true;
    // Counting from now puts the first repeated probe a full kSilentDeviceProbeMs away instead of
    // at the next tick.
    lastProbeMs_ = now;
    return StartTimer();
}

void CAcquisitionCycle::RetrySilentDevice()
{
    const std::uint32_t now = context_.ports.clock.Milliseconds();
    // One probe at a time. The unsigned difference stays right when the millisecond clock wraps: a
    // last probe at 4294967290 and a present time of 4 give 10 ms.
    if (!waitingForDevice_ || probePending_ || now - lastProbeMs_ < kSilentDeviceProbeMs) {
        return;
    }
    probePending_ = true;
    const std::uint32_t address = context_.settings.deviceAddress[MeterSlot(context_.settings)];
    context_.reads->ProbeDevice(address, [this](bool answered) {
        probePending_ = false;
        // Taken at the answer and not at the request, so the pause runs from the end of a probe
        // that may itself have taken long.
        lastProbeMs_ = context_.ports.clock.Milliseconds();
        // StopReading clears waitingForDevice_, so an answer that arrives after a stop does not
        // start reading again.
        if (answered && waitingForDevice_) {
            context_.queue.Post(Notification::Of(NotificationId::StartReadingRequest));
        }
    });
}

// Also ends a wait for a silent device and an opening in progress. The displays are blanked, but
// the measurement in state_ stays until the next ResetLeq.
void CAcquisitionCycle::StopReading()
{
    context_.ports.timer.Stop();
    waitingForDevice_ = false;
    if (openPending_) {
        // Makes the pending probe's callback return at once, which is why the wait text has to be
        // taken down here.
        ++openAttempt_;
        openPending_ = false;
        context_.ports.view.ShowDeviceWait({});
    }
    IMonitorDevice& device = context_.ports.device;
    if (device.IsOpen()) {
        device.Close();
    }
    feed_.Blank();
}

bool CAcquisitionCycle::OctaveLogRunning() const
{
    const ILiveLog& log = context_.ports.liveLog;
    return context_.run.logging && log.CurrentGuideline() == kGuidelineBritishIndustrial &&
           log.CurrentOctaveLogging();
}

bool CAcquisitionCycle::PollDevice()
{
    IMonitorDevice& device = context_.ports.device;
    if (!device.IsOpen() || device.PollPending()) {
        return false;
    }
    // Left empty, the poll reads no bands. In an octave log exactly one of the first two groups is
    // asked for, chosen by the time weighting, and the third is always included.
    std::optional<OctaveGroups> bands;
    if (OctaveLogRunning()) {
        const bool fast = context_.settings.timeWeightingFast != 0;
        bands = OctaveGroups{fast, !fast, true};
    }
    // The interval is rounded before it is compared: 1.4 gives 1 and false, 1.5 gives 2 and true.
    const bool tenSecondLogger = std::lround(context_.settings.logInterval) > 1;
    return device.StartPoll(tenSecondLogger, bands,
                            [this](const LevelPollResult& result) { OnPollDone(result); });
}

// Both the address and the age must fit: an answer from this device 2999 ms ago counts, one 3000
// ms ago does not.
bool CAcquisitionCycle::AnsweredRecently(std::uint32_t address) const
{
    return lastAnswerAddress_ == address &&
           context_.ports.clock.Milliseconds() - lastAnswerMs_ < kRecentAnswerMs;
}

void CAcquisitionCycle::OnPollDone(const LevelPollResult& result)
{
    if (!result.ok) {
        return;  // a failed read only skips this tick
    }
    // Noted before the reading is judged, so even one that ProcessReading rejects as invalid shows
    // that the device answers.
    lastAnswerMs_ = context_.ports.clock.Milliseconds();
    lastAnswerAddress_ = context_.settings.deviceAddress[MeterSlot(context_.settings)];
    // Held for the whole processing, because ResetLeq, ApplyCorrectionChange and ResetPeakHolds
    // change the same state under this lock.
    CMutexLocker lock(context_.measurementLock);
    ProcessReading(result.levels, result.withBands ? &result.bands : nullptr);
}

// In slave mode no reading is rejected. Elsewhere NaN needs its own test, since a comparison with
// NaN is false and would let it pass the limit.
bool CAcquisitionCycle::IsInvalid(const LevelReading& reading) const
{
    if (context_.run.slaveMode) {
        return false;
    }
    return reading.fast > kHighestValidLevel || reading.slow > kHighestValidLevel ||
           std::isnan(reading.fast) || std::isnan(reading.slow);
}

// Elapsed time is the sum of clock steps between valid readings, not a count of readings. Invalid
// readings during a log leave lastClock alone, so the next valid one adds the whole gap: with
// valid readings at 1000 ms and 4000 ms, the second adds 3000.
void CAcquisitionCycle::AdvanceTime()
{
    const std::uint32_t now = context_.ports.clock.Milliseconds();
    const std::uint32_t step = now - state_.lastClock;  // unsigned: a wrap is harmless
    state_.elapsedMs += step;
    state_.lastClock = now;
    state_.weightingCheckMs += step;
    if (context_.run.logging && context_.run.startedBySchedule) {
        context_.run.scheduledRunMs += step;
    }
}

void CAcquisitionCycle::ProcessReading(const LevelReading& reading, const OctaveBandSet* bands)
{
    if (IsInvalid(reading)) {
        // Outside a log the next valid reading starts a fresh interval.
        if (!context_.run.logging) {
            RestartClock();
        }
        return;
    }
    ++readingsProcessed_;
    context_.health.ValidReading(context_.ports.clock.Milliseconds());
    AdvanceTime();
    // Handled at once instead of posted, and the reading is dropped, so a level measured after the
    // weighting changed does not enter the interval.
    if (supervisor_.CheckDuringLog(state_)) {
        context_.queue.ProcessNow(Notification::Of(NotificationId::LogStopRequest));
        return;
    }
    // Taken once, after the clock has moved, so that log timing, gap closing and the boundary test
    // below agree on the moment.
    const std::uint32_t seconds = state_.ElapsedSeconds();
    state_.elapsedText = ElapsedText(seconds);
    CheckLogTiming(seconds);
    // Runs before StoreReading, so whatever it closes does not yet contain this reading.
    closer_.CloseBeforeGap(state_, seconds, OctaveLogRunning());
    StoreReading(reading, bands);

    const double slowLevel = reading.slow + context_.settings.levelCorrection;
    context_.ports.remaining.AddReading(slowLevel);
    CheckThresholdStart(slowLevel);
    if (reading.overload) {
        state_.overloadSeen = true;
    }
    // With a first boundary of 10, readings up to second 9 only add to the interval, and the first
    // one at second 10 or later closes it, itself included because it is already stored. While no
    // interval has been counted, the session value follows the device's own LEQ.
    if (seconds < state_.nextBoundary) {
        if (state_.intervalCount == 0) {
            state_.sessionLeq = reading.leq;
        }
    } else {
        closer_.Close(state_, reading, seconds, OctaveLogRunning());
    }
    feed_.Feed(state_);
}

void CAcquisitionCycle::CheckLogTiming(std::uint32_t seconds)
{
    if (!context_.run.logging) {
        return;
    }
    const SettingsRecord& settings = context_.settings;
    CNotificationQueue& queue = context_.queue;
    if (settings.schedulerEnabled != 0 && settings.scheduledDuration > 0 &&
        context_.run.scheduledRunMs / 1000 >= settings.scheduledDuration) {
        queue.Post(Notification::Of(NotificationId::LogStopRequest));
        // Leaving here keeps a restart or a mail from being requested alongside the stop.
        return;
    }
    if (settings.restartInterval <= seconds) {
        queue.Post(Notification::Of(NotificationId::LogRestartRequest));
    }
    CheckPeriodicMail(seconds);
}

// Seconds count from the last clock restart, and ResetLeq sets lastMailSecond back to 0 along with
// it. With the last mail at 600 and an interval of 300, nothing happens at 899 and a mail is due
// at 900.
void CAcquisitionCycle::CheckPeriodicMail(std::uint32_t seconds)
{
    IMailWakeHook* mail = context_.ports.mail;
    if (mail == nullptr) {
        return;
    }
    const IMailWakeHook::Schedule schedule = mail->MailSchedule();
    if (!schedule.enabled || schedule.onlyWhenFinished ||
        context_.run.lastMailSecond + schedule.sendIntervalSeconds > seconds) {
        return;
    }
    // The actual second is kept, not the due one, so a late mail moves the next one back: due at
    // 900 but sent at 903, the following is due at 1203.
    context_.run.lastMailSecond = seconds;
    mail->PrepareMail(GetFixedText(context_.settings.currentLogFile));
    context_.queue.Post(Notification::Of(NotificationId::MailWakeRequest));
}

// The current levels and lastReading stay as the device gave them, while the interval rings and
// the fast and slow running maxima include the correction: with a correction of 2, a fast level of
// 60 is kept as 60 in currentFast and pushed as 62.
void CAcquisitionCycle::StoreReading(const LevelReading& reading, const OctaveBandSet* bands)
{
    const SettingsRecord& settings = context_.settings;
    const double correction = settings.levelCorrection;
    state_.currentFast = reading.fast;
    state_.currentSlow = reading.slow;
    state_.currentPeak = reading.peak;
    state_.currentOverload = reading.overload;
    state_.lastReading = reading;
    ++state_.readingsInInterval;
    state_.peakMax = std::max(state_.peakMax, reading.peak);
    state_.lmaxFast.Push(reading.fast + correction);
    state_.lmaxSlow.Push(reading.slow + correction);
    // Checked again at arrival, because the log may have started or ended since the poll was sent,
    // and a poll sent without bands has none to store.
    if (OctaveLogRunning() && bands != nullptr) {
        state_.octaveRing.Push(*bands);
    }
    state_.intervalFast.Push(reading.fast + correction);
    state_.intervalSlow.Push(reading.slow + correction);
    state_.intervalPeak.Push(reading.peak + correction);
    state_.fastMaxRun = std::max(state_.fastMaxRun, reading.fastMax + correction);
    state_.slowMaxRun = std::max(state_.slowMaxRun, reading.slowMax + correction);
    const bool fast = settings.timeWeightingFast != 0;
    // Exceedances are judged on the time weighting chosen in the settings, with the correction
    // included.
    state_.exceedance.Record((fast ? reading.fast : reading.slow) + correction,
                             settings.lmaxWarningLevel);
}

// Works only outside a log, on the corrected slow level. Reaching the threshold is enough: at a
// threshold of 80, a level of exactly 80 requests a start.
void CAcquisitionCycle::CheckThresholdStart(double slowLevel)
{
    const SettingsRecord& settings = context_.settings;
    if (!context_.run.logging && settings.autoStartOnThreshold != 0 &&
        slowLevel >= settings.slowThreshold) {
        context_.queue.Post(Notification::LogStart(true));
    }
}

void CAcquisitionCycle::ResetLeq()
{
    CMutexLocker lock(context_.measurementLock);
    state_.Clear();
    feed_.ClearHolds();
    supervisor_.AlignWithDevice(OctaveLogRunning());
    // Has to follow Clear, since it fills in the interval length, the first boundary and the clock
    // base of the state.
    RestartClock();
    context_.run.lastMailSecond = 0;
    ResetRemainingLeq(context_.ports.remaining);
}

// Puts elapsed time and interval boundaries back to zero without touching the levels gathered so
// far.
void CAcquisitionCycle::RestartClock()
{
    const long rounded = std::lround(context_.settings.logInterval);
    // Kept at 1 or more so that the first boundary lies ahead of second 0: an interval of 0.4
    // rounds to 0 and becomes 1, while 9.6 becomes 10.
    state_.intervalSeconds = rounded > 0 ? static_cast<std::uint32_t>(rounded) : 1;
    state_.nextBoundary = state_.intervalSeconds;
    state_.lastBoundary = 0;
    state_.boundaryMisaligned = false;
    state_.measuredSeconds = 0;
    state_.elapsedMs = 0;
    state_.lastClock = context_.ports.clock.Milliseconds();
    // A running log learns which UTC time second 0 now stands for.
    if (context_.run.logging) {
        context_.ports.liveLog.ClockStarted(context_.ports.clock.UtcNow());
    }
}

// Shifts values already stored by the difference instead of discarding them: raising the level
// correction from 1.0 to 1.5 adds 0.5 to each entry of the interval rings and to both running
// maxima. The differences must be taken before the settings are overwritten.
void CAcquisitionCycle::ApplyCorrectionChange(double newLeqCorrection, double newLevelCorrection)
{
    CMutexLocker lock(context_.measurementLock);
    SettingsRecord& settings = context_.settings;
    const double leqDelta = newLeqCorrection - settings.leqCorrection;
    const double levelDelta = newLevelCorrection - settings.levelCorrection;
    context_.ports.remaining.AdjustCurrent(leqDelta);
    for (CSlidingRing<double>* ring :
         {&state_.intervalFast, &state_.intervalSlow, &state_.intervalPeak}) {
        ring->Update([levelDelta](double& value) { value += levelDelta; });
    }
    settings.leqCorrection = newLeqCorrection;
    settings.levelCorrection = newLevelCorrection;
    state_.fastMaxRun += levelDelta;
    state_.slowMaxRun += levelDelta;
}

// During a log, or when forced, only the peaks, the running maxima and the exceedance total return
// to zero; the clock and the current interval carry on.
void CAcquisitionCycle::ResetPeakHolds(bool force, bool alsoClearHistory)
{
    if (!context_.run.logging && !force) {
        // Outside a log a reset restarts reading, which clears the whole measurement.
        context_.queue.ProcessNow(Notification::Of(NotificationId::StopReadingRequest));
        // Posted, so that reading starts only after the stop above has been handled.
        context_.queue.Post(Notification::Of(NotificationId::StartReadingRequest));
        return;
    }
    CMutexLocker lock(context_.measurementLock);
    state_.currentPeak = 0.0;
    state_.peakMax = 0.0;
    state_.fastMaxRun = 0.0;
    state_.slowMaxRun = 0.0;
    state_.exceedance.total = 0;
    if (alsoClearHistory) {
        // Asked when the peak count period changed: the history takes its new length at once,
        // so the count shown under the new period's label is counted over that period.
        const SettingsRecord& settings = context_.settings;
        state_.exceedance.ring.Resize(
            WindowLength(settings.warningHistoryLength, settings.readingRateMs));
        state_.exceedance.latch = false;
    }
}

// Even with `refresh` the caller may get the earlier facts; the new ones are in run.facts once the
// callback has run.
DeviceFacts CAcquisitionCycle::GetDeviceFacts(bool refresh)
{
    if (refresh) {
        // A background read answers later: until then the facts of the identity read stand.
        context_.reads->ReadFacts([this](const DeviceFacts& facts) { context_.run.facts = facts; });
    }
    return context_.run.facts;
}

// An invalid slot leaves everything untouched. For a valid one the cached identity goes whichever
// slot is meant, since a single cache serves them all.
void CAcquisitionCycle::ForgetDeviceRecord(int slot)
{
    if (slot < 0 || slot >= kSlotCount) {
        return;
    }
    SettingsRecord& settings = context_.settings;
    identity_.reset();      // read again, off this thread, at the next start of reading
    ++identityGeneration_;  // an answer on its way was read before the change
    // OnDeviceIdentity drops the outdated answer before it would clear this flag. Left set, it
    // would make RequestDeviceIdentity believe a read is still on its way and not ask again.
    context_.run.identityPending = false;
    SetFixedText(settings.deviceDescription[slot], "");
    settings.micSensitivity[slot] = 1.0;
    settings.micClass[slot] = 0;
    settings.fieldCalibration[slot] = 0.0;
}

// After a calibration the device applies a new offset: a log started or stopped right after it
// must carry the new sensitivity and calibration date, not those cached before. The calibration
// read them in its own session, so the device is not asked again here.
void CAcquisitionCycle::TakeDeviceRecord(int slot, std::uint32_t address,
                                         const DeviceIdentity& record)
{
    // Forgetting comes first: it moves the generation on, so an identity read still under way
    // cannot overwrite this newer record. If the record turns out unknown, the slot stays cleared
    // and the next start of reading asks the device.
    ForgetDeviceRecord(slot);
    if (slot < 0 || slot >= kSlotCount) {
        return;
    }
    context_.run.weatherSensors = record.known && record.info.weatherSensorsPresent;
    if (!record.known) {
        return;
    }
    SettingsRecord& settings = context_.settings;
    SetFixedText(settings.deviceDescription[slot], MicrophoneName(record.info));
    settings.micClass[slot] = static_cast<std::int16_t>(record.info.micClass);
    if (!record.fieldCalibrationRead) {
        context_.ports.messages.ShowError(kFieldCalibrationError);
    }
    context_.run.facts = record.facts;
    settings.micSensitivity[slot] = record.facts.effectiveSensitivity;
    // Cached together with its address, so the next start of reading on this device takes it from
    // here without a new read.
    identity_ = record;
    identityAddress_ = address;
}

}  // namespace quorvant
