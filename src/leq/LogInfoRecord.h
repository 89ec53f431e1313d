#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvant {

inline constexpr std::uint32_t kLogInfoTag = 0xcc000002;
inline constexpr std::uint32_t kOldLogInfoTag = 0xcc000001;

// Guideline ids; any other value behaves as Generic.
enum GuidelineId : std::int32_t {
    kGuidelineGeneric = 0,
    kGuidelineOldSpInfo = 1,  // only in old files; Load converts it to kGuidelineSpInfo
    kGuidelineBritish = 2,
    kGuidelineSpInfo = 3,
    kGuidelineBritishIndustrial = 5,
};

// The British Industrial settings dialog leaves this in the British period field.
inline constexpr std::int32_t kIndustrialMarker = 23528742;

inline constexpr std::size_t kGuidelineParamsOffset = 1766;
inline constexpr std::size_t kGuidelineParamsSize = 254;

#pragma pack(push, 1)

// Guideline parameter views: each overlays the same 254 bytes (starting at record offset 1766)
// and is meaningful only for its guideline id.
struct BritishParams {
    std::int32_t unused0;
    std::int32_t periodLength;   // s, record offset 1770
    std::int32_t periodPhase;    // s, record offset 1774
    std::int32_t rollingLength;  // s, record offset 1778
};

struct BritishIndustrialParams {
    std::int32_t unused0;
    std::int32_t britishPeriodMarker;  // kIndustrialMarker once the settings were confirmed
    std::int32_t periodLength;         // s, record offset 1774
    std::int32_t periodPhase;          // s, record offset 1778
    std::int32_t rollingLength;        // s, record offset 1782
    std::uint8_t unused1786[32];
    std::uint8_t octaveLogging;  // record offset 1818
    std::uint8_t bandFlags[11];  // record offset 1819; index 0 is 16 Hz
};

struct SpInfoParams {
    std::int32_t arrangementType;   // record offset 1766
    double k1;                      // record offset 1770
    double k3Position1;             // record offset 1778
    double k3Position2;             // record offset 1786
    double unused1794;              // record offset 1794
    double sigma1;                  // record offset 1802
    double sigma2;                  // record offset 1810
    std::uint8_t audienceAgeClass;  // record offset 1818
    double referenceLevel;          // record offset 1819
    double measuredLevel;           // record offset 1827
};

union GuidelineParams {
    std::uint8_t raw[kGuidelineParamsSize];
    BritishParams british;
    BritishIndustrialParams britishIndustrial;
    SpInfoParams spInfo;
};

// The log information: who, where and how a log was made. Texts are Windows-1252, zero-terminated
// inside their field.
struct LogInfoRecord {
    std::uint32_t tag;
    char programVersion[128];
    std::int32_t guideline;  // GuidelineId
    char event[128];
    char place[128];
    double startTemperature;  // degrees Celsius
    char engineer[128];
    char company[128];
    char address[4][128];
    double logInterval;  // s
    std::uint8_t stopPasswordRequired;
    std::uint8_t micCalibrationRequired;
    double leqWarningLevel;   // dB
    double lmaxWarningLevel;  // dB
    double peakWarningLevel;  // dB
    char micName[260];
    std::int16_t micClass;
    double micSensitivity;             // V/Pa
    double inputGain;                  // dB
    std::uint32_t micCalibrationDate;  // seconds since 1970, 0 = none
    char micVerificationDate[128];
    char deviceDescription[128];
    double soundCardSampleRate;
    std::uint16_t soundCardBits;
    std::uint32_t soundCardField1;
    double soundCardCalibration;
    std::uint32_t soundCardField2;
    GuidelineParams guidelineParams;
    std::int16_t reserved;
};

#pragma pack(pop)

static_assert(sizeof(BritishParams) == 16);
static_assert(sizeof(BritishIndustrialParams) == 64);
static_assert(offsetof(BritishIndustrialParams, octaveLogging) == 1818 - kGuidelineParamsOffset);
static_assert(offsetof(BritishIndustrialParams, bandFlags) == 1819 - kGuidelineParamsOffset);
static_assert(offsetof(SpInfoParams, sigma2) == 1810 - kGuidelineParamsOffset);
static_assert(offsetof(SpInfoParams, measuredLevel) == 1827 - kGuidelineParamsOffset);
static_assert(sizeof(GuidelineParams) == kGuidelineParamsSize);

static_assert(sizeof(LogInfoRecord) == 2022);
static_assert(offsetof(LogInfoRecord, programVersion) == 4);
static_assert(offsetof(LogInfoRecord, guideline) == 132);
static_assert(offsetof(LogInfoRecord, event) == 136);
static_assert(offsetof(LogInfoRecord, place) == 264);
static_assert(offsetof(LogInfoRecord, startTemperature) == 392);
static_assert(offsetof(LogInfoRecord, engineer) == 400);
static_assert(offsetof(LogInfoRecord, company) == 528);
static_assert(offsetof(LogInfoRecord, address) == 656);
static_assert(offsetof(LogInfoRecord, logInterval) == 1168);
static_assert(offsetof(LogInfoRecord, stopPasswordRequired) == 1176);
static_assert(offsetof(LogInfoRecord, micCalibrationRequired) == 1177);
static_assert(offsetof(LogInfoRecord, leqWarningLevel) == 1178);
static_assert(offsetof(LogInfoRecord, lmaxWarningLevel) == 1186);
static_assert(offsetof(LogInfoRecord, peakWarningLevel) == 1194);
static_assert(offsetof(LogInfoRecord, micName) == 1202);
static_assert(offsetof(LogInfoRecord, micClass) == 1462);
static_assert(offsetof(LogInfoRecord, micSensitivity) == 1464);
static_assert(offsetof(LogInfoRecord, inputGain) == 1472);
static_assert(offsetof(LogInfoRecord, micCalibrationDate) == 1480);
static_assert(offsetof(LogInfoRecord, micVerificationDate) == 1484);
static_assert(offsetof(LogInfoRecord, deviceDescription) == 1612);
static_assert(offsetof(LogInfoRecord, soundCardSampleRate) == 1740);
static_assert(offsetof(LogInfoRecord, soundCardBits) == 1748);
static_assert(offsetof(LogInfoRecord, soundCardField1) == 1750);
static_assert(offsetof(LogInfoRecord, soundCardCalibration) == 1754);
static_assert(offsetof(LogInfoRecord, soundCardField2) == 1762);
static_assert(offsetof(LogInfoRecord, guidelineParams) == kGuidelineParamsOffset);
static_assert(offsetof(LogInfoRecord, reserved) == 2020);

// Period length, phase and rolling length of a British or British Industrial record; the other
// guidelines have no periods and get zeros.
struct PeriodSettings {
    std::int32_t periodLength = 0;
    std::int32_t periodPhase = 0;
    std::int32_t rollingLength = 0;
};

// The guideline period a record time belongs to. A damaged or unset length puts every record into
// one period instead of dividing by zero.
inline std::int64_t PeriodIndexOf(const PeriodSettings& settings, std::uint32_t time)
{
    if (settings.periodLength <= 0) {
        return 0;
    }
    const std::int64_t n = std::int64_t{time} + settings.periodLength - settings.periodPhase - 1;
    const std::int64_t index = n / settings.periodLength;
    return n < 0 ? index - 1 : index;
}

inline bool HasPeriods(const LogInfoRecord& info)
{
    return info.guideline == kGuidelineBritish || info.guideline == kGuidelineBritishIndustrial;
}

}  // namespace quorvant

namespace quorvant {

// Period length of a British or British Industrial record, s (0 for the other guidelines).
inline std::int32_t PeriodLength(const LogInfoRecord& info)
{
    if (info.guideline == kGuidelineBritish) {
        return info.guidelineParams.british.periodLength;
    }
    return info.guideline == kGuidelineBritishIndustrial
               ? info.guidelineParams.britishIndustrial.periodLength
               : 0;
}

// Rolling length of a British or British Industrial record, s.
inline std::int32_t RollingLength(const LogInfoRecord& info)
{
    return info.guideline == kGuidelineBritish
               ? info.guidelineParams.british.rollingLength
               : info.guidelineParams.britishIndustrial.rollingLength;
}

}  // namespace quorvant
