#pragma once

#include <cstdint>
#include <optional>

namespace quorvant {

class CLeqData;
struct LogHeader;
struct LogRecord;
struct OctaveLogRecord;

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

LimitLogFacts LimitFactsOf(const LogHeader& header);
LimitRecord LimitRecordOf(const LogHeader& header, const LogRecord& record);
// Without `bandSum` the bands' C-weighted sum is left out: no rule that reads it, no cost.
LimitRecord LimitRecordOf(const LogHeader& header, const OctaveLogRecord& record,
                          bool bandSum = true);
// Record i of a loaded log.
LimitRecord LimitRecordOf(const CLeqData& log, std::size_t index);

}  // namespace quorvant
