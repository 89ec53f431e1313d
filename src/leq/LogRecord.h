#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvant {

// Weather fields and the reserved field hold this when nothing was recorded.
inline constexpr float kNotRecorded = -255.0f;
// Band slot 0 (16 Hz) of a ten-band octave record.
inline constexpr float kUnusedBand = -200.0f;
inline constexpr int kBandCount = 11;

// Flag bits a stored record may carry; anything above them marks a damaged record.
inline constexpr std::uint16_t kKnownRecordFlags = 0x0007;

// These records are the bytes of a .leq file: packed, little-endian (the only byte order we
// build for), so a record is read and written with one copy.
#pragma pack(push, 1)

// One closed log interval.
struct LogRecord {
    std::uint32_t time;  // seconds since log start at the end of the interval
    float minLevel;      // dB, level correction applied
    float maxLevel;      // dB, level correction applied
    float level;         // dB, level correction applied
    float sessionLeq;    // dB, Leq correction applied
    float periodLeq;     // dB, Leq correction applied; 0 outside British guidelines
    float intervalLeq;   // dB, raw device value
    float duration;      // seconds
    std::uint8_t overload;
    float peak;           // dB, level correction applied
    std::uint16_t flags;  // written as 0
    float temperature;    // degrees Celsius
    float humidity;       // percent
    float windSpeed;      // m/s
    float windDirection;  // degrees
    float reserved;       // always kNotRecorded
};

// The same interval with full-octave bands; offsets 0..38 match LogRecord exactly.
// Band index 0 is 16 Hz, 1..10 are 31.5 Hz .. 16 kHz.
struct OctaveLogRecord {
    std::uint32_t time;
    float minLevel;
    float maxLevel;
    float level;
    float sessionLeq;
    float periodLeq;
    float intervalLeq;
    float duration;
    std::uint8_t overload;
    float peak;
    std::uint16_t flags;
    float bandSessionLeq[kBandCount];   // Leq correction applied
    float bandIntervalLeq[kBandCount];  // raw device value
    float bandMin[kBandCount];          // level correction applied
    float bandMax[kBandCount];          // level correction applied
    float bandLevel[kBandCount];        // level correction applied
    float temperature;
    float humidity;
    float windSpeed;
    float windDirection;
    float reserved;
};

#pragma pack(pop)

static_assert(sizeof(LogRecord) == 59);
static_assert(offsetof(LogRecord, time) == 0);
static_assert(offsetof(LogRecord, minLevel) == 4);
static_assert(offsetof(LogRecord, maxLevel) == 8);
static_assert(offsetof(LogRecord, level) == 12);
static_assert(offsetof(LogRecord, sessionLeq) == 16);
static_assert(offsetof(LogRecord, periodLeq) == 20);
static_assert(offsetof(LogRecord, intervalLeq) == 24);
static_assert(offsetof(LogRecord, duration) == 28);
static_assert(offsetof(LogRecord, overload) == 32);
static_assert(offsetof(LogRecord, peak) == 33);
static_assert(offsetof(LogRecord, flags) == 37);
static_assert(offsetof(LogRecord, temperature) == 39);
static_assert(offsetof(LogRecord, humidity) == 43);
static_assert(offsetof(LogRecord, windSpeed) == 47);
static_assert(offsetof(LogRecord, windDirection) == 51);
static_assert(offsetof(LogRecord, reserved) == 55);

static_assert(sizeof(OctaveLogRecord) == 279);
static_assert(offsetof(OctaveLogRecord, peak) == 33);
static_assert(offsetof(OctaveLogRecord, flags) == 37);
static_assert(offsetof(OctaveLogRecord, bandSessionLeq) == 39);
static_assert(offsetof(OctaveLogRecord, bandIntervalLeq) == 83);
static_assert(offsetof(OctaveLogRecord, bandMin) == 127);
static_assert(offsetof(OctaveLogRecord, bandMax) == 171);
static_assert(offsetof(OctaveLogRecord, bandLevel) == 215);
static_assert(offsetof(OctaveLogRecord, temperature) == 259);
static_assert(offsetof(OctaveLogRecord, humidity) == 263);
static_assert(offsetof(OctaveLogRecord, windSpeed) == 267);
static_assert(offsetof(OctaveLogRecord, windDirection) == 271);
static_assert(offsetof(OctaveLogRecord, reserved) == 275);

// Bytes 0..38, shared by both record forms.
inline constexpr std::size_t kBroadbandFieldsSize = 39;

}  // namespace quorvant
