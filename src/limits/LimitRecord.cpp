#include "limits/LimitRecord.h"

#include <cmath>

#include "leq/CLeqData.h"
#include "leq/LogHeader.h"
#include "leq/LogRecord.h"

namespace quorvant {

namespace {

// Levels at or below the markers the records use for "no value" (-200, -255) are no level.
constexpr double kLowestLevel = -200.0;

// C weighting at the octave centres of band slots 0..10 (16 Hz .. 16 kHz), in dB.
constexpr double kCWeighting[kBandCount] = {-8.5, -3.0, -0.8, -0.2, 0.0, 0.0,
                                            0.0,  -0.2, -0.8, -3.0, -8.5};

std::optional<double> LevelOf(float stored, double correction)
{
    if (!std::isfinite(stored) || stored <= kLowestLevel) {
        return std::nullopt;
    }
    return stored + correction;
}

// The energy sum of the bands with C weighting; the bands' Leqs are what the device measured in
// each band, so the sum is the interval's LCeq.
std::optional<double> CWeightedBandSum(const OctaveLogRecord& record, double correction)
{
    double energy = 0.0;
    bool any = false;
    for (int band = 0; band < kBandCount; ++band) {
        const std::optional<double> level = LevelOf(record.bandIntervalLeq[band], 0.0);
        if (level) {
            energy += std::pow(10.0, (*level + kCWeighting[band]) / 10.0);
            any = true;
        }
    }
    if (!any || energy <= 0.0) {
        return std::nullopt;
    }
    return 10.0 * std::log10(energy) + correction;
}

template <class Record>
LimitRecord BroadbandPart(const LogHeader& header, const Record& record)
{
    LimitRecord out;
    out.time = record.time;
    out.absoluteTime = static_cast<std::int64_t>(header.startTime) + record.time;
    out.duration = std::isfinite(record.duration) && record.duration > 0.0f ? record.duration : 0.0;
    // Stored interval Leqs are the device's own values; the session Leq of the same records
    // carries the Leq correction, and so do the rules' Leqs, so that the two agree.
    out.leq = LevelOf(record.intervalLeq, header.leqCorrection);
    out.maxLevel = LevelOf(record.maxLevel, 0.0);
    out.peak = LevelOf(record.peak, 0.0);
    return out;
}

}  // namespace

LimitLogFacts LimitFactsOf(const LogHeader& header)
{
    return {header.weighting, (header.flags & kLogFlagOctave) != 0};
}

LimitRecord LimitRecordOf(const LogHeader& header, const LogRecord& record)
{
    return BroadbandPart(header, record);
}

LimitRecord LimitRecordOf(const LogHeader& header, const OctaveLogRecord& record, bool bandSum)
{
    LimitRecord out = BroadbandPart(header, record);
    if (bandSum) {
        out.cLeq = CWeightedBandSum(record, header.leqCorrection);
    }
    return out;
}

LimitRecord LimitRecordOf(const CLeqData& log, std::size_t index)
{
    return log.IsOctave() ? LimitRecordOf(log.Header(), log.OctaveRecords()[index])
                          : LimitRecordOf(log.Header(), log.Records()[index]);
}

}  // namespace quorvant
