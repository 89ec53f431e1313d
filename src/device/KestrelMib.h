#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvant {

// ASN.1 types the Kestrel's objects carry.
enum class AsnType : std::uint8_t {
    Integer = 0x02,
    OctetString = 0x04,
    ObjectIdentifier = 0x06,
};

// One object the system knows on the device: where it lives, what type it has there, and the
// name the maker gives it (shown only, never used for lookup).
struct MibObjectSpec {
    std::string_view oidText;
    AsnType type;
    std::string_view name;
};

// Rows of the object table. The order is fixed: the client's buffers and the simulator's
// registrations are both indexed by it.
enum KestrelRow : int {
    kRowSysDescr = 0,
    kRowSysObjectId = 1,
    kRowSysName = 2,
    kRowSysLocation = 3,
    kRowSplFast = 4,
    kRowSplSlow = 5,
    kRowOverloadFlags = 6,
    kRowTenSecLogger = 7,
    kRowOneSecLogger = 8,
    kRowResetMeasurements = 9,
    kRowFrequencyWeighting = 10,
    kRowSerialNum = 11,
    kRowFirmwareVersion = 12,
    kRowHardwareVersion = 13,
    kRowDspFirmwareVersion = 14,
    kRowTemperature = 15,
    kRowRelativeHumidity = 16,
    kRowWindSpeed = 17,
    kRowWindDirection = 18,
    kRowMicModelNum = 19,
    kRowMicSerialNum = 20,
    kRowMicClass = 21,
    kRowMicSensitivity = 22,
    kRowInputGain = 23,
    kRowMicCalibrationPeriod = 24,
    kRowMicCalibrationDate = 25,
    kRowFieldCalibrationDate = 26,
    kRowFieldCalibrationValue = 27,
    kRowFreqDataAvailable = 28,
    kRowThirdOctaveFasts = 29,
    kRowThirdOctaveFastMaxs = 30,
    kRowThirdOctaveSlows = 31,
    kRowThirdOctaveSlowMaxs = 32,
    kRowThirdOctaveLeqs = 33,
    kRowFullOctaveFasts = 34,
    kRowFullOctaveFastMaxs = 35,
    kRowFullOctaveSlows = 36,
    kRowFullOctaveSlowMaxs = 37,
    kRowFullOctaveLeqs = 38,
};

inline constexpr std::size_t kKestrelObjectCount = 39;

// The device's enterprise subtree; sysObjectID must name exactly this (no leading dot).
inline constexpr std::string_view kKestrelObjectId = "1.3.6.1.4.1.41873.1";

const std::array<MibObjectSpec, kKestrelObjectCount>& KestrelObjects();

// Row whose OID text equals `oidText` exactly, or -1.
int FindKestrelRow(std::string_view oidText);

}  // namespace quorvant
