#pragma once

#include <cstddef>
#include <vector>

#include "leq/RecordList.h"
#include "leq/SpanAccumulator.h"

namespace quorvant {

// How the rolling windows of a uniform British log leave the span series, as the span of each
// RollingLeq call leaves it: every window but the last leaves its first record's own level, the
// last one the running level from its first record to each of the others. A load keeps it until
// the span series is first used, and forms the series from it then.
struct UniformSpan {
    std::size_t from = 0;  // records [from, to) take their own level
    std::size_t to = 0;
    std::size_t lastFirst = 0;  // the last window's records
    std::size_t lastLast = 0;
    double correction = 0.0;
};

// The running span levels of records (first, end), as the span from `first` reaches each.
template <class Record>
void WriteRunningSpan(const RecordList<Record>& records, std::vector<float>& span,
                      std::size_t first, std::size_t end, double correction)
{
    SpanAccumulator running;
    running.Seed(records[first].intervalLeq, 0.0);
    for (std::size_t j = first + 1; j < end; ++j) {
        running.Add(records[j].intervalLeq, records[j].duration);
        span[j] = running.LevelAsFloat(correction);
    }
}

// Writes what `windows` leave into a span series of a value for every record.
template <class Record>
void WriteUniformSpan(const RecordList<Record>& records, std::vector<float>& span,
                      const UniformSpan& windows)
{
    for (std::size_t i = windows.from; i < windows.to; ++i) {
        span[i] = static_cast<float>(records[i].intervalLeq + windows.correction);
    }
    span[windows.lastFirst] =
        static_cast<float>(records[windows.lastFirst].intervalLeq + windows.correction);
    WriteRunningSpan(records, span, windows.lastFirst, windows.lastLast + 1, windows.correction);
}

}  // namespace quorvant
