#include "limits/LimitRecord.h"

#include <cmath>

#include "leq/CLeqData.h"
#include "leq/LogHeader.h"
#include "leq/LogRecord.h"

namespace quorvant {

namespace {

// C weighting at the octave centres of band slots 0..10 (16 Hz .. 16 kHz), in dB.
constexpr double kCWeighting[kBandCount] = {-8.5, -3.0, -0.8, -0.2, 0.0, 0.0,
                                            0.0,  -0.2, -0.8, -3.0, -8.5};

// The energy sum of the bands with C weighting; the bands' Leqs are what the device measured in
// each band, so the sum is the interval's LCeq.
std::optional<double> CWeightedBandSum(const OctaveLogRecord& record, double correction)
{
    double energy = 0.0;
    bool any = false;
    for (int band = 0; band < kBandCount; ++band) {
        const std::optional<double> level =
            limit_record::LevelOf(record.bandIntervalLeq[band], 0.0);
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

}  // namespace

LimitLogFacts LimitFactsOf(const LogHeader& header)
{
    return {header.weighting, (header.flags & kLogFlagOctave) != 0};
}

void FillLimitRecord(const LogHeader& header, const OctaveLogRecord& record, bool bandSum,
                     LimitRecord& out)
{
    limit_record::FillBroadband(header, record, out);
    if (bandSum) {
        out.cLeq = CWeightedBandSum(record, header.leqCorrection);
    }
}

LimitRecord LimitRecordOf(const LogHeader& header, const OctaveLogRecord& record)
{
    LimitRecord out;
    FillLimitRecord(header, record, true, out);
    return out;
}

LimitRecord LimitRecordOf(const CLeqData& log, std::size_t index)
{
    return log.IsOctave() ? LimitRecordOf(log.Header(), log.OctaveRecords()[index])
                          : LimitRecordOf(log.Header(), log.Records()[index]);
}

}  // namespace quorvant
