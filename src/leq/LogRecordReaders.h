#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "leq/LogRecord.h"

// The record forms that .leq files have held over the versions. Each reader turns the bytes of one
// stored record into the current in-memory record and applies the checks of its form; a record that
// fails them is skipped by the loader, never fatal.
namespace quorvant::record_readers {

static_assert(std::endian::native == std::endian::little,
              "stored records are little-endian and copied as they are");

// What the checks of a record depend on besides the record itself.
struct ReadContext {
    std::uint32_t previousTime = 0;  // of the last accepted record, 0 before the first
};

// A stored level is plausible when it is finite and within +-500 dB (both ends excluded). Read
// from the bits: without its sign a float orders as its bits do, and infinities and NaNs have
// bits above every finite value, so one comparison decides without a branch per field.
inline bool IsAcceptableLevel(float value)
{
    constexpr std::uint32_t kMagnitude = 0x7fffffffu;
    constexpr std::uint32_t kLimit = std::bit_cast<std::uint32_t>(500.0f);
    return (std::bit_cast<std::uint32_t>(value) & kMagnitude) < kLimit;
}

// The fields are checked together with `&`, not one after another: a week of records is read
// in a few milliseconds only when checking a record does not branch on every field, and only
// when the checks are inlined into the loop over the records.
template <class Record>
[[gnu::always_inline]] inline bool LevelsAcceptable(const Record& r)
{
    return IsAcceptableLevel(r.peak) & IsAcceptableLevel(r.maxLevel) &
           IsAcceptableLevel(r.minLevel) & IsAcceptableLevel(r.level) &
           IsAcceptableLevel(r.periodLeq) & IsAcceptableLevel(r.intervalLeq);
}

// Records are in time order with gaps of at most an hour; unknown flag bits mean damage. Checked
// together with `&` too.
template <class Record>
[[gnu::always_inline]] inline bool SequenceAcceptable(const Record& r, const ReadContext& context)
{
    return (r.time >= context.previousTime) &
           (std::uint64_t{r.time} <= std::uint64_t{context.previousTime} + 3600) &
           ((r.flags & ~kKnownRecordFlags) == 0);
}

template <class Record>
[[gnu::always_inline]] inline bool WeatherAcceptable(const Record& r)
{
    return IsAcceptableLevel(r.temperature) & IsAcceptableLevel(r.humidity) &
           IsAcceptableLevel(r.windSpeed) & IsAcceptableLevel(r.windDirection) &
           IsAcceptableLevel(r.reserved);
}

template <class Record>
void MarkWeatherNotRecorded(Record& r)
{
    r.temperature = r.humidity = r.windSpeed = r.windDirection = r.reserved = kNotRecorded;
}

template <class T>
T LoadLittleEndian(const std::uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// 29-byte records of the first versions: no peak, no weather, no duration. From 0x90182740 on
// bytes 20..23 carry the interval Leq; before that they are unused and the level stands in.
class LegacyRecordReader {
public:
    using Record = LogRecord;
    static constexpr std::size_t kSize = 29;

    explicit LegacyRecordReader(bool storesIntervalLeq) : m_storesIntervalLeq(storesIntervalLeq) {}

    bool Decode(const std::uint8_t* bytes, Record& r, const ReadContext& context) const
    {
        r = Record{};
        r.time = LoadLittleEndian<std::uint32_t>(bytes);
        r.minLevel = LoadLittleEndian<float>(bytes + 4);
        r.maxLevel = LoadLittleEndian<float>(bytes + 8);
        r.level = LoadLittleEndian<float>(bytes + 12);
        r.sessionLeq = LoadLittleEndian<float>(bytes + 16);
        r.periodLeq = r.sessionLeq;
        r.intervalLeq = m_storesIntervalLeq ? LoadLittleEndian<float>(bytes + 20) : r.level;
        r.overload = bytes[24];
        // Signed, so that a record earlier than its predecessor does not wrap to a huge length.
        r.duration = static_cast<float>(static_cast<double>(r.time) -
                                        static_cast<double>(context.previousTime));
        r.peak = 0.0f;
        MarkWeatherNotRecorded(r);
        return LevelsAcceptable(r);
    }

private:
    bool m_storesIntervalLeq;
};

// Records of version 0x90182742: the current forms without the trailing weather block.
template <class RecordType, std::size_t StoredSize>
class TruncatedRecordReader {
public:
    using Record = RecordType;
    static constexpr std::size_t kSize = StoredSize;
    static_assert(StoredSize + 5 * sizeof(float) == sizeof(Record));

    bool Decode(const std::uint8_t* bytes, Record& r, const ReadContext& context) const
    {
        std::memcpy(&r, bytes, kSize);
        MarkWeatherNotRecorded(r);
        return LevelsAcceptable(r) && IsAcceptableLevel(r.duration) &&
               SequenceAcceptable(r, context);
    }
};

// Records as they are stored today: the stored bytes are the record, so a record read straight
// into memory is checked where it lies. The plain form has never had its duration checked; the
// octave form has.
template <class RecordType>
class CurrentRecordReader {
public:
    using Record = RecordType;
    static constexpr std::size_t kSize = sizeof(Record);

    bool Decode(const std::uint8_t* bytes, Record& r, const ReadContext& context) const
    {
        std::memcpy(&r, bytes, kSize);
        return Accepts(r, context);
    }

    [[gnu::always_inline]] bool Accepts(const Record& r, const ReadContext& context) const
    {
        constexpr bool kChecksDuration = std::is_same_v<Record, OctaveLogRecord>;
        return LevelsAcceptable(r) & (!kChecksDuration || IsAcceptableLevel(r.duration)) &
               SequenceAcceptable(r, context) & WeatherAcceptable(r);
    }
};

}  // namespace quorvant::record_readers
