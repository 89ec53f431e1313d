#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace quorvant {

// The measurement, logging and start-up settings, stored whole as one binary value. The layout is
// the stored one (little-endian, fixed offsets), so a record is copied to and from its bytes as
// it is. Texts are Windows-1252 in zero-terminated, zero-padded fields, except the log names and
// the stop password, which are UTF-8 (see ApplyLoadFixUps); use core/FixedText.h.
// Arrays of kSlotCount are per meter channel; this device always uses slot `meterChannel`.

inline constexpr int kSlotCount = 16;
inline constexpr std::uint32_t kSettingsVersionTag = 0xf0000001;
inline constexpr std::size_t kSettingsRecordSize = 5392;
inline constexpr std::size_t kLogPathSize = 260;
inline constexpr std::size_t kStopPasswordSize = 64;

// Bits of SettingsRecord::nameAndStartupFlags.
inline constexpr std::uint32_t kFlagAppendEvent = 1u << 0;
inline constexpr std::uint32_t kFlagAppendDate = 1u << 1;
inline constexpr std::uint32_t kFlagOpenSplWindowAtStartup = 1u << 2;
inline constexpr std::uint32_t kFlagClearedAtLoad = 1u << 3;
inline constexpr std::uint32_t kFlagAutoLogStartAtStartup = 1u << 4;

// A device address names a device only with bits above the lowest eight; anything below is the
// "no device chosen" value of the settings.
inline constexpr bool IsDeviceAddress(std::uint32_t address)
{
    return address >= 256;
}

struct SettingsRecord {
    std::uint32_t versionTag;
    char deviceDescription[kSlotCount][260];  // "Norvex m%s s%s" (model, serial)
    std::int16_t micClass[kSlotCount];        // 1 or 2, as the device reports it
    std::uint8_t reserved1064[4];
    double micSensitivity[kSlotCount];        // V/Pa
    double fieldCalibration[kSlotCount];      // dB, as last read from the device
    std::uint32_t deviceAddress[kSlotCount];  // IPv4, first octet most significant; < 256: none
    std::uint32_t deviceSerial[kSlotCount];
    std::uint32_t readingRateMs;
    std::uint8_t timeWeightingFast;  // 0 = Slow
    std::uint8_t gap11ed[3];
    double lmaxReadingTime;  // s
    double leqWarningLevel;
    double lmaxWarningLevel;
    char logBaseName[kLogPathSize];  // full path
    char currentLogFile[kLogPathSize];
    char stopPassword[kStopPasswordSize];  // all zero as stored; plain text in older records
    double logInterval;                    // s, 1 or 10
    std::uint8_t stopPasswordRequired;
    std::uint8_t micCalibrationRequired;  // before and after a log
    std::uint8_t gap145a[6];
    double leqCorrection;           // dB
    double levelCorrection;         // L/Lmax, dB
    double measurementUncertainty;  // +/- dB
    std::uint32_t meterChannel;     // slot index
    std::uint8_t hideCorrection;    // inverse of "Show corrected reading."
    std::uint8_t gap147d[3];
    std::uint32_t guidelinePeriodLength;   // s
    std::uint32_t reportInterval;          // s, 0 = the log interval
    std::uint32_t remainingLeqUserPeriod;  // s
    std::uint32_t warningHistoryLength;    // s
    std::uint32_t nameAndStartupFlags;     // kFlag... bits
    std::uint32_t restartInterval;         // s
    double lcPeakWarningLevel;
    std::uint32_t scheduledStart;
    std::uint32_t scheduledStartKept;  // written as 0; see ApplyLoadFixUps
    std::uint8_t schedulerEnabled;
    std::uint8_t gap14a9[3];
    std::uint32_t scheduledDuration;  // s, 0 = no stop time
    std::uint8_t useScheduledDurationForRemainingLeq;
    std::uint8_t autoStartOnThreshold;
    std::uint8_t gap14b2[6];
    double slowThreshold;  // dB, for the automatic start
    std::uint8_t logWeather;
    std::uint8_t exportWeather;
    std::uint8_t remainingLeqRestartAtLogStart;
    std::uint8_t remainingLeqPeriodSync;
    std::uint8_t reserved14c4[76];
};

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");
static_assert(sizeof(SettingsRecord) == kSettingsRecordSize);
static_assert(offsetof(SettingsRecord, deviceDescription) == 0x0004);
static_assert(offsetof(SettingsRecord, micClass) == 0x1044);
static_assert(offsetof(SettingsRecord, reserved1064) == 0x1064);
static_assert(offsetof(SettingsRecord, micSensitivity) == 0x1068);
static_assert(offsetof(SettingsRecord, fieldCalibration) == 0x10e8);
static_assert(offsetof(SettingsRecord, deviceAddress) == 0x1168);
static_assert(offsetof(SettingsRecord, deviceSerial) == 0x11a8);
static_assert(offsetof(SettingsRecord, readingRateMs) == 0x11e8);
static_assert(offsetof(SettingsRecord, timeWeightingFast) == 0x11ec);
static_assert(offsetof(SettingsRecord, lmaxReadingTime) == 0x11f0);
static_assert(offsetof(SettingsRecord, leqWarningLevel) == 0x11f8);
static_assert(offsetof(SettingsRecord, lmaxWarningLevel) == 0x1200);
static_assert(offsetof(SettingsRecord, logBaseName) == 0x1208);
static_assert(offsetof(SettingsRecord, currentLogFile) == 0x130c);
static_assert(offsetof(SettingsRecord, stopPassword) == 0x1410);
static_assert(offsetof(SettingsRecord, logInterval) == 0x1450);
static_assert(offsetof(SettingsRecord, stopPasswordRequired) == 0x1458);
static_assert(offsetof(SettingsRecord, micCalibrationRequired) == 0x1459);
static_assert(offsetof(SettingsRecord, leqCorrection) == 0x1460);
static_assert(offsetof(SettingsRecord, levelCorrection) == 0x1468);
static_assert(offsetof(SettingsRecord, measurementUncertainty) == 0x1470);
static_assert(offsetof(SettingsRecord, meterChannel) == 0x1478);
static_assert(offsetof(SettingsRecord, hideCorrection) == 0x147c);
static_assert(offsetof(SettingsRecord, guidelinePeriodLength) == 0x1480);
static_assert(offsetof(SettingsRecord, reportInterval) == 0x1484);
static_assert(offsetof(SettingsRecord, remainingLeqUserPeriod) == 0x1488);
static_assert(offsetof(SettingsRecord, warningHistoryLength) == 0x148c);
static_assert(offsetof(SettingsRecord, nameAndStartupFlags) == 0x1490);
static_assert(offsetof(SettingsRecord, restartInterval) == 0x1494);
static_assert(offsetof(SettingsRecord, lcPeakWarningLevel) == 0x1498);
static_assert(offsetof(SettingsRecord, scheduledStart) == 0x14a0);
static_assert(offsetof(SettingsRecord, scheduledStartKept) == 0x14a4);
static_assert(offsetof(SettingsRecord, schedulerEnabled) == 0x14a8);
static_assert(offsetof(SettingsRecord, scheduledDuration) == 0x14ac);
static_assert(offsetof(SettingsRecord, useScheduledDurationForRemainingLeq) == 0x14b0);
static_assert(offsetof(SettingsRecord, autoStartOnThreshold) == 0x14b1);
static_assert(offsetof(SettingsRecord, slowThreshold) == 0x14b8);
static_assert(offsetof(SettingsRecord, logWeather) == 0x14c0);
static_assert(offsetof(SettingsRecord, exportWeather) == 0x14c1);
static_assert(offsetof(SettingsRecord, remainingLeqRestartAtLogStart) == 0x14c2);
static_assert(offsetof(SettingsRecord, remainingLeqPeriodSync) == 0x14c3);
static_assert(offsetof(SettingsRecord, reserved14c4) == 0x14c4);

// A record with every default, zero elsewhere.
SettingsRecord MakeDefaultSettingsRecord();

// Corrections made to a record read from the store before it is used: zero values that would
// stall the program get their defaults, the scheduled start goes back to its default (a chosen
// start time lasts only until the program ends), the flag bit 3 is cleared, a meter channel
// outside the slots falls back to slot 0, and every text field is given a terminator. The log
// names and the stop password are UTF-8 in memory; see BringToUtf8.
void ApplyLoadFixUps(SettingsRecord& record);

// The slot of the configured meter channel (always within the arrays).
int MeterSlot(const SettingsRecord& record);

}  // namespace quorvant
