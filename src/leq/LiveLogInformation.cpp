/*
 * Fills the log information of a starting live log and derives the file header from it.
 * CompleteLiveInformation copies settings, adjusts the guideline period and lets TakeLiveEquipment
 * gather microphone and device data, a step that can also be run alone later. MakeLiveHeader reads
 * the microphone class, sensitivity and guideline back out of that record, so the record has to be
 * complete before the header is made.
 */
#include "leq/LiveLogInformation.h"

#include <cstdio>
#include <ctime>

#include "core/FixedText.h"
#include "core/ProgramVersion.h"

namespace quorvant {

namespace {

void TakeSettings(LogInfoRecord& info, const LiveLogSettings& settings)
{
    info.logInterval = settings.logInterval;
    info.stopPasswordRequired = settings.stopPasswordRequired ? 1 : 0;
    info.micCalibrationRequired = settings.micCalibrationRequired ? 1 : 0;
    info.leqWarningLevel = settings.leqWarningLevel;
    info.lmaxWarningLevel = settings.lmaxWarningLevel;
    info.peakWarningLevel = settings.lcpeakWarningLevel;
}

// Starts periods at phase 0 and leaves a rolling length of 0 to 28800 as it was. With a period of
// 900, a rolling length of 3600 stays, while 28801 or -1 (4294967295 as unsigned) becomes 900.
void SetGuidelinePeriod(std::int32_t& length, std::int32_t& phase, std::int32_t& rolling,
                        std::uint32_t periodSeconds)
{
    length = static_cast<std::int32_t>(periodSeconds);
    phase = 0;
    // Compared unsigned on purpose: a negative (damaged) length is "too long" as well.
    if (static_cast<std::uint32_t>(rolling) > kLongestRollingLength) {
        rolling = static_cast<std::int32_t>(periodSeconds);
    }
}

// info.guideline must already be set, since it selects which parameter block is written; under
// other guidelines the period is dropped and the parameters stay untouched.
void TakeGuidelinePeriod(LogInfoRecord& info, std::uint32_t periodSeconds)
{
    GuidelineParams& params = info.guidelineParams;
    if (info.guideline == kGuidelineBritish) {
        SetGuidelinePeriod(params.british.periodLength, params.british.periodPhase,
                           params.british.rollingLength, periodSeconds);
    } else if (info.guideline == kGuidelineBritishIndustrial) {
        SetGuidelinePeriod(params.britishIndustrial.periodLength,
                           params.britishIndustrial.periodPhase,
                           params.britishIndustrial.rollingLength, periodSeconds);
    }
}

// Sources are applied from weakest to strongest: settings, list entry, device facts, and last a
// field calibration date. Each later one overwrites sensitivity or date, so of the list entry only
// the verification text outlasts the device facts.
void TakeMicrophone(LogInfoRecord& info, const LiveLogStart& start,
                    const ILiveLogEnvironment& environment, const LiveLogSettings& settings)
{
    SetFixedText(info.micName, settings.microphoneName);
    info.micClass = settings.microphoneClass;
    info.micSensitivity = settings.microphoneSensitivity;
    info.micCalibrationDate = 0;
    SetFixedText(info.micVerificationDate, "");

    std::string lookup = settings.microphoneName;
    // Without a stored name the list is searched for a fixed entry chosen by input, Mic2 for input
    // 1 and Mic1 for any other, while info.micName keeps the empty name.
    if (lookup.empty()) {
        lookup = start.input == 1 ? "<Mic2>" : "<Mic1>";
    }
    if (const auto entry = environment.FindMicrophone(lookup)) {
        info.micSensitivity = entry->sensitivity;
        info.micCalibrationDate = entry->calibrationDate;
        SetFixedText(info.micVerificationDate, entry->verificationText);
    }

    // What the device said at its last read outranks the list.
    const DeviceFacts facts = environment.CachedDeviceFacts();
    info.micCalibrationDate = facts.micCalibrationDate;
    info.micSensitivity = facts.effectiveSensitivity;
    info.inputGain = facts.inputGain;
    // Has to run before the field calibration date replaces micCalibrationDate, so that the text
    // tells the device's microphone calibration date. A date of 0 gives an empty text.
    if (IsAllZero(info.micVerificationDate)) {
        SetFixedText(info.micVerificationDate, VerificationDateText(info.micCalibrationDate));
    }
    if (facts.fieldCalibrationDate != 0) {
        info.micCalibrationDate = facts.fieldCalibrationDate;
    }
}

}  // namespace

void TakeLiveEquipment(LogInfoRecord& info, const LiveLogStart& start,
                       const ILiveLogEnvironment& environment)
{
    TakeMicrophone(info, start, environment, environment.Settings());
    SetFixedText(info.deviceDescription, environment.DeviceDescription());
}

void CompleteLiveInformation(LogInfoRecord& info, const LiveLogStart& start,
                             const ILiveLogEnvironment& environment)
{
    TakeSettings(info, environment.Settings());
    TakeGuidelinePeriod(info, start.periodSeconds);
    TakeLiveEquipment(info, start, environment);
    SetFixedText(info.programVersion, ProgramVersionText());
    info.soundCardSampleRate = 0.0;
    info.soundCardBits = 0;
    info.soundCardField1 = 0;
    info.soundCardCalibration = 0.0;
    info.soundCardField2 = 0;
}

LogHeader MakeLiveHeader(const LogInfoRecord& info, const LiveLogStart& start,
                         const LiveLogSettings& settings, std::int64_t now)
{
    LogHeader header{};
    header.version = kCurrentLogVersion;
    // The guideline is tested first: octaveLogging counts only under the British industrial
    // guideline, whatever the parameter block holds otherwise.
    const bool octave = info.guideline == kGuidelineBritishIndustrial &&
                        info.guidelineParams.britishIndustrial.octaveLogging != 0;
    header.flags = (start.slow ? kLogFlagSlow : 0) | (start.input == 1 ? kLogFlagSecondInput : 0) |
                   (octave ? kLogFlagOctave : 0) | (start.weatherIncluded ? kLogFlagWeather : 0);
    header.weighting = start.weighting;
    header.leqCorrection = settings.leqCorrection;
    header.levelCorrection = settings.levelCorrection;
    header.uncertainty = settings.uncertainty;
    header.sensitivityStart = info.micSensitivity;
    header.micClass = info.micClass;
    header.startTime = static_cast<std::uint32_t>(now);
    return header;
}

std::string VerificationDateText(std::uint32_t time)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t clock = time;
    std::tm local{};
    // Zero must be caught here, as localtime_r would turn it into a real date around the start of
    // 1970.
    if (time == 0 || localtime_r(&clock, &local) == nullptr) {
        return {};
    }
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900: month 2 picks "Mar" and year 124 prints as 2024.
    std::snprintf(text, sizeof text, "%s %u %u", kMonths[local.tm_mon],
                  static_cast<unsigned>(local.tm_mday),
                  static_cast<unsigned>(local.tm_year + 1900));
    return text;
}

}  // namespace quorvant
