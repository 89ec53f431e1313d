#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "device/LevelReading.h"

namespace quorvant {

// Pure conversions between the device's raw values and engineering units. The client stores
// every value as `ValueToText` produces it: integers as decimal text, octet strings as their
// bytes; the functions here take those bytes without the terminating zero.

inline constexpr std::size_t kLoggerRecordMinBytes = 10;
inline constexpr std::size_t kBandRecordBytes = 20;

// atoi-style: the leading decimal integer of the text, 0 when there is none.
long DecimalValue(std::string_view text);

// Fills fastMax, slowMax, leq, peak and overload from a logger record; false when the record
// is shorter than 10 bytes.
bool DecodeLoggerRecord(std::span<const std::uint8_t> record, LevelReading& reading);

// Ten unsigned 16-bit big-endian tenths of a dB into `bands`; false when the record is shorter
// than 20 bytes (a longer one keeps its first ten values).
bool DecodeBandRecord(std::span<const std::uint8_t> record, std::span<double, 10> bands);

// "2.05.3" -> 2.05: the text up to its second dot, read as a number (0 when it is none).
double ParseFirmwareVersion(std::string_view firmwareText);
inline constexpr double kOldestSupportedFirmware = 2.02;

std::string WeightingText(long deviceCode);

// Input gain code of the microphone preamplifier to dB.
double InputGainFromCode(long code);

// V/Pa from the field calibration offset and the microphone sensitivity, both in tenths.
double EffectiveSensitivity(long fieldCalibrationTenths, long sensitivityTenthsMvPerPa);

// dB to the device's tenths, rounded half away from zero.
long FieldCalibrationToDevice(double offsetDb);

// "<device name>, Serial: <serial>", the name taken from the system description.
std::string BuildDescription(std::string_view systemDescription, std::string_view serial);

}  // namespace quorvant
