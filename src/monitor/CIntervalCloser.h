#pragma once

#include <cstdint>

#include "device/LevelReading.h"
#include "leq/LiveLogTypes.h"

namespace quorvant {

struct MeasurementState;
struct MonitorContext;

// Closes one log interval: moves the boundary on, folds the interval into the session Leq and
// the remaining-Leq budget, reads the weather and hands the interval's record to the live log.
class CIntervalCloser {
public:
    explicit CIntervalCloser(MonitorContext& context) : context_(context) {}

    // `octaveMode`: the octave ring holds this interval's band readings and the record is an
    // octave record.
    void Close(MeasurementState& state, const LevelReading& reading, std::uint32_t elapsedSeconds,
               bool octaveMode);
    // Before a reading at `elapsedSeconds` is stored: when at least one whole interval passed
    // without any reading, the interval in progress when the readings stopped is closed at its
    // own end from the readings it had, and a new interval begins with this reading. Time
    // without readings is never given to a record.
    void CloseBeforeGap(MeasurementState& state, std::uint32_t elapsedSeconds, bool octaveMode);

    // Energy average of `running` over `total` seconds with a new interval of `length` seconds at
    // `level`; never below 0 dB (a quiet log does not drop to the floor of the energy scale).
    static double FoldLeq(double running, double total, double level, double length);

private:
    // Returns true when the boundary returns to the interval grid and the log must realign.
    static bool AdvanceBoundary(MeasurementState& state, std::uint32_t elapsedSeconds);
    void ReadWeather(LiveRecordValues& values);
    void IntervalStatistics(const MeasurementState& state, const LevelReading& reading,
                            LiveRecordValues& values) const;
    void OctaveStatistics(MeasurementState& state, double period, double total,
                          LiveBandValues& bands) const;
    double LevelCorrection() const;
    double LeqCorrection() const;
    bool Fast() const;

    MonitorContext& context_;
};

}  // namespace quorvant
