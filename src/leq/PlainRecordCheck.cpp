#include "leq/PlainRecordCheck.h"

#include <bit>
#include <cstring>
#include <limits>

#include "leq/LogRecordReaders.h"

namespace quorvant::record_readers {

namespace {

// Four fields at a time: the width every x86-64 processor has.
using Lanes = std::int32_t __attribute__((vector_size(16)));
using FloatLanes = float __attribute__((vector_size(16)));

Lanes LoadLanes(const unsigned char* at)
{
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

constexpr std::int32_t kMagnitude = 0x7fffffff;
constexpr std::int32_t kLimit = std::bit_cast<std::int32_t>(500.0f);
constexpr std::int32_t kAll = -1;

// The fields are read four floats at a time. The levels from the minimum level on: minLevel,
// maxLevel, level, sessionLeq, then periodLeq, intervalLeq, duration and bytes of the overload
// flag and the peak; the plain form has never had its session Leq or duration checked.
constexpr std::size_t kLevelsAt = offsetof(LogRecord, minLevel);
constexpr std::size_t kPeriodAt = offsetof(LogRecord, periodLeq);
constexpr Lanes kCheckedLevels = {kAll, kAll, kAll, 0};
constexpr Lanes kCheckedPeriod = {kAll, kAll, 0, 0};
constexpr int kMinLevelLane = 0;
constexpr int kMaxLevelLane = 1;
// The weather fields, then the last four of them with the reserved field that ends the record.
constexpr std::size_t kWeatherAt = offsetof(LogRecord, temperature);
constexpr std::size_t kReservedAt = sizeof(LogRecord) - sizeof(Lanes);
static_assert(kLevelsAt + 4 * sizeof(float) == kPeriodAt);
static_assert(kPeriodAt + 2 * sizeof(float) == offsetof(LogRecord, duration));
static_assert(kWeatherAt + 4 * sizeof(float) == offsetof(LogRecord, reserved));

// `next` where `take` is set, `kept` elsewhere.
FloatLanes Choose(Lanes take, FloatLanes next, FloatLanes kept)
{
    return std::bit_cast<FloatLanes>((std::bit_cast<Lanes>(next) & take) |
                                     (std::bit_cast<Lanes>(kept) & ~take));
}

}  // namespace

PlainPieceCheck CheckPlainPiece(const LogRecord* piece, std::size_t count,
                                std::uint32_t previousTime)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Lanes outOfRange = {};
    FloatLanes highest = {-kInfinity, -kInfinity, -kInfinity, -kInfinity};
    FloatLanes lowest = -highest;
    float peak = -kInfinity;
    bool ordered = true;
    ReadContext context{previousTime};
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece);
    for (std::size_t i = 0; i < count; ++i, bytes += sizeof(LogRecord)) {
        const LogRecord& record = piece[i];
        const Lanes levels = LoadLanes(bytes + kLevelsAt);
        outOfRange |= ((levels & kMagnitude) >= kLimit) & kCheckedLevels;
        outOfRange |= ((LoadLanes(bytes + kPeriodAt) & kMagnitude) >= kLimit) & kCheckedPeriod;
        outOfRange |= (LoadLanes(bytes + kWeatherAt) & kMagnitude) >= kLimit;
        outOfRange |= (LoadLanes(bytes + kReservedAt) & kMagnitude) >= kLimit;
        ordered &= IsAcceptableLevel(record.peak) & SequenceAcceptable(record, context);
        context.previousTime = record.time;
        const auto levelFloats = std::bit_cast<FloatLanes>(levels);
        highest = Choose(levelFloats > highest, levelFloats, highest);
        lowest = Choose(levelFloats < lowest, levelFloats, lowest);
        peak = record.peak > peak ? record.peak : peak;
    }
    bool inRange = true;
    for (int lane = 0; lane < 4; ++lane) {
        inRange &= outOfRange[lane] == 0;
    }
    return {ordered && inRange, peak, highest[kMaxLevelLane], lowest[kMinLevelLane]};
}

}  // namespace quorvant::record_readers
