#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "leq/LogRecord.h"

namespace quorvant {

// What a live log needs to know when it starts, handed over by the engine (which holds the
// settings record and the device). Plain values, so the level log stays free of the settings and
// device layers.

// The device values the main view cached at its last device read; no new device read is made
// when a log starts.
struct DeviceFacts {
    std::uint32_t micCalibrationDate = 0;    // absolute time, 0 = none
    std::uint32_t fieldCalibrationDate = 0;  // absolute time, 0 = none
    double effectiveSensitivity = 0.0;       // V/Pa
    double inputGain = 0.0;                  // dB
};

// The settings a new log takes over into its log information and header.
struct LiveLogSettings {
    double logInterval = 10.0;  // s
    bool stopPasswordRequired = false;
    bool micCalibrationRequired = false;
    double leqWarningLevel = 100.0;
    double lmaxWarningLevel = 115.0;
    double lcpeakWarningLevel = 135.0;
    std::string microphoneName;          // of the input; empty when the settings hold none
    std::int16_t microphoneClass = 0;    // of the input
    double microphoneSensitivity = 1.0;  // stored sensitivity factor of the input, V/Pa
    double leqCorrection = 0.0;
    double levelCorrection = 0.0;
    double uncertainty = 0.0;
};

// One entry of the registry microphone list.
struct MicrophoneEntry {
    double sensitivity = 0.0;  // V/Pa
    std::uint32_t calibrationDate = 0;
    std::string verificationText;  // Windows-1252
};

// The rest of the program as a starting live log sees it.
class ILiveLogEnvironment {
public:
    virtual ~ILiveLogEnvironment() = default;
    virtual LiveLogSettings Settings() const = 0;
    virtual DeviceFacts CachedDeviceFacts() const = 0;
    virtual std::string DeviceDescription() const = 0;  // Windows-1252
    // Looks a microphone up by name (case-insensitive, folder and extension removed).
    virtual std::optional<MicrophoneEntry> FindMicrophone(const std::string& name) const = 0;
    virtual std::int64_t Now() const = 0;  // absolute time, s
};

// What a live log tells its page and the engine while it records.
class ILiveLogObserver {
public:
    virtual ~ILiveLogObserver() = default;
    virtual void Repaint() = 0;
    virtual void RefreshLogInformation() = 0;
    // A pending correction change was applied to the running log.
    virtual void CorrectionsApplied(double leqCorrection, double levelCorrection) = 0;
    // A new live log began: whatever span of the previous log was looked at is gone.
    virtual void LiveLogStarted() {}
};

// The start parameters of StartLiveLog.
struct LiveLogStart {
    std::string path;
    std::int32_t weighting = 0;  // program code: 0 A, 2 C, 6 Z
    bool slow = false;
    int input = 0;
    std::uint32_t periodSeconds = 900;
    bool weatherIncluded = false;
};

// One closed interval as the acquisition cycle hands it over. Levels in dB, time in whole
// seconds since log start, duration in seconds.
struct LiveRecordValues {
    std::uint32_t time = 0;
    double minLevel = 0.0;
    double maxLevel = 0.0;
    double level = 0.0;
    double sessionLeq = 0.0;
    double peak = 0.0;
    bool overload = false;
    double intervalLeq = 0.0;
    double duration = 0.0;
    double temperature = kNotRecorded;
    double humidity = kNotRecorded;
    double windSpeed = kNotRecorded;
    double windDirection = kNotRecorded;
};

// The band values of one closed interval of an octave log; with 10 bands only indices 0..9 are
// read (31.5 Hz .. 16 kHz), with 11 all of them (16 Hz .. 16 kHz).
struct LiveBandValues {
    std::array<double, kBandCount> min{};
    std::array<double, kBandCount> max{};
    std::array<double, kBandCount> level{};
    std::array<double, kBandCount> sessionLeq{};   // Leq correction applied
    std::array<double, kBandCount> intervalLeq{};  // raw
    int bandCount = 10;
};

// The recording operations the acquisition cycle and the log session control call. Each runs
// under the page's lock.
class ILiveLog {
public:
    virtual ~ILiveLog() = default;
    virtual bool StartLiveLog(const LiveLogStart& start) = 0;
    virtual bool AppendLiveRecord(const LiveRecordValues& values) = 0;
    virtual bool AppendLiveRecord(const LiveRecordValues& values, const LiveBandValues& bands) = 0;
    virtual bool RealignRecord(std::uint32_t step) = 0;
    // sensitivityAtStop: the settings' sensitivity factor of input 0.
    virtual bool StopLiveLog(double sensitivityAtStop) = 0;
    virtual void RequestCorrectionChange(double leqCorrection, double levelCorrection) = 0;
    // While live under guideline 2 or 5: the current period and rolling Leq, true; otherwise
    // -200.0 for both, false.
    virtual bool GetLiveLeqs(double& periodLeq, double& rollingLeq) const = 0;
    virtual bool IsLive() const = 0;
    // The guideline id and the octave-logging flag of the current log information.
    virtual std::int32_t CurrentGuideline() const = 0;
    virtual bool CurrentOctaveLogging() const = 0;
    // The elapsed clock the records count from (re)started at absolute time `now` (s). Before
    // the first record the log's start time moves there, so record times stay true.
    virtual void ClockStarted(std::int64_t /*now*/) {}
    // The device described itself after the log started: its microphone and device facts go
    // into the log information now.
    virtual void EquipmentKnown() {}
    // False while records held in memory are missing from the file after a failed write.
    virtual bool FileInStep() const { return true; }
};

}  // namespace quorvant
