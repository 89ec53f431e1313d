#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "leq/LogHeader.h"
#include "leq/LogRecord.h"

namespace quorvant {

class CLeqData;

// What the limit rules read of one record, in the same form live and from a loaded log.
struct LimitRecord {
    std::uint32_t time = 0;         // seconds since the log start, at the interval's end
    std::int64_t absoluteTime = 0;  // seconds since 1970 at the interval's end
    double duration = 0.0;          // seconds
    std::optional<double> leq;      // interval Leq in the log's weighting, Leq correction applied
    std::optional<double> cLeq;     // C-weighted sum of the bands' interval Leqs, where recorded
    std::optional<double> maxLevel;
    std::optional<double> peak;
};

// The facts of a log that decide which metrics it measures.
struct LimitLogFacts {
    std::int32_t weighting = 0;  // the header's weighting code
    bool bands = false;          // records carry octave bands
};

namespace limit_record {

// Levels at or below the markers the records use for "no value" (-200, -255) are no level.
inline constexpr double kLowestLevel = -200.0;

inline std::optional<double> LevelOf(float stored, double correction)
{
    if (!std::isfinite(stored) || stored <= kLowestLevel) {
        return std::nullopt;
    }
    return stored + correction;
}

// Fills in every field of the record's own: a loaded week is read through one record that is
// filled again for each of its 604800 records, never cleared and copied.
template <class Record>
void FillBroadband(const LogHeader& header, const Record& record, LimitRecord& out)
{
    out.time = record.time;
    out.absoluteTime = static_cast<std::int64_t>(header.startTime) + record.time;
    out.duration = std::isfinite(record.duration) && record.duration > 0.0f ? record.duration : 0.0;
    // Stored interval Leqs are the device's own values; the session Leq of the same records
    // carries the Leq correction, and so do the rules' Leqs, so that the two agree.
    out.leq = LevelOf(record.intervalLeq, header.leqCorrection);
    out.maxLevel = LevelOf(record.maxLevel, 0.0);
    out.peak = LevelOf(record.peak, 0.0);
}

}  // namespace limit_record

LimitLogFacts LimitFactsOf(const LogHeader& header);
// `out` as the record has it; its band sum is none.
inline void FillLimitRecord(const LogHeader& header, const LogRecord& record, LimitRecord& out)
{
    limit_record::FillBroadband(header, record, out);
}
// Without `bandSum` the bands' C-weighted sum is left as it was: no rule that reads it, no
// cost.
void FillLimitRecord(const LogHeader& header, const OctaveLogRecord& record, bool bandSum,
                     LimitRecord& out);
inline LimitRecord LimitRecordOf(const LogHeader& header, const LogRecord& record)
{
    LimitRecord out;
    FillLimitRecord(header, record, out);
    return out;
}
LimitRecord LimitRecordOf(const LogHeader& header, const OctaveLogRecord& record);
// Record i of a loaded log.
LimitRecord LimitRecordOf(const CLeqData& log, std::size_t index);

}  // namespace quorvant
