#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvant {

// Every .leq format the program has ever written, oldest first.
inline constexpr std::uint32_t kLogVersion38 = 0x90182738;
inline constexpr std::uint32_t kLogVersion39 = 0x90182739;
inline constexpr std::uint32_t kLogVersion40 = 0x90182740;
inline constexpr std::uint32_t kLogVersion41 = 0x90182741;
inline constexpr std::uint32_t kLogVersion42 = 0x90182742;
inline constexpr std::uint32_t kLogVersion43 = 0x90182743;
inline constexpr std::uint32_t kCurrentLogVersion = kLogVersion43;

// Header flag bits.
inline constexpr std::uint32_t kLogFlagSlow = 1u << 0;
inline constexpr std::uint32_t kLogFlagSecondInput = 1u << 1;
inline constexpr std::uint32_t kLogFlagOctave = 1u << 2;
inline constexpr std::uint32_t kLogFlagWeather = 1u << 3;

// Frequency weighting codes of the header.
enum WeightingCode : std::int32_t {
    kWeightingA = 0,
    kWeightingB = 1,
    kWeightingC = 2,
    kWeightingD = 3,
    kWeightingU = 4,
    kWeightingAU = 5,
    kWeightingZ = 6,
    kWeightingM = 7,
};

#pragma pack(push, 1)

struct LogHeader {
    std::uint32_t version;
    std::uint32_t flags;
    std::uint32_t startTime;  // seconds since 1970 UTC
    std::int32_t weighting;   // WeightingCode
    double leqCorrection;     // dB
    double levelCorrection;   // dB, for L, Lmax and LCpeak
    double uncertainty;       // dB
    double sensitivityStart;  // V/Pa
    double sensitivityStop;   // V/Pa, 0 until the log is stopped
    std::int16_t micClass;
    std::uint32_t recordCount;  // 0 until the log is stopped; readers do not rely on it
};

#pragma pack(pop)

static_assert(sizeof(LogHeader) == 62);
static_assert(offsetof(LogHeader, version) == 0);
static_assert(offsetof(LogHeader, flags) == 4);
static_assert(offsetof(LogHeader, startTime) == 8);
static_assert(offsetof(LogHeader, weighting) == 12);
static_assert(offsetof(LogHeader, leqCorrection) == 16);
static_assert(offsetof(LogHeader, levelCorrection) == 24);
static_assert(offsetof(LogHeader, uncertainty) == 32);
static_assert(offsetof(LogHeader, sensitivityStart) == 40);
static_assert(offsetof(LogHeader, sensitivityStop) == 48);
static_assert(offsetof(LogHeader, micClass) == 56);
static_assert(offsetof(LogHeader, recordCount) == 58);

// Headers before 0x90182740 lack the flags field: version and start time, then the fields
// from the weighting code on.
inline constexpr std::size_t kOldLogHeaderSize = 58;

}  // namespace quorvant
