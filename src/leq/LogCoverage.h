#pragma once

#include <cstdint>
#include <vector>

namespace quorvant {

class CLeqData;

// A stretch of the span that no record covers.
struct CoverageGap {
    double from = 0.0;  // seconds since log start
    double to = 0.0;
    double Length() const { return to - from; }
};

// How much of a span of a log was measured: what a report states when someone asks whether the
// station listened all night.
struct LogCoverage {
    double from = 0.0;  // the span, seconds since log start
    double to = 0.0;
    double interval = 1.0;          // the log interval the gaps are measured against
    double measured = 0.0;          // seconds covered by records
    double overload = 0.0;          // seconds covered by records flagged overloaded
    std::vector<CoverageGap> gaps;  // uncovered stretches longer than one interval, in order

    double Span() const { return to > from ? to - from : 0.0; }
    // Percent of the span measured; 0 for an empty span.
    double MeasuredPercent() const { return Span() > 0.0 ? 100.0 * measured / Span() : 0.0; }
};

// Coverage of [from, to] (seconds since log start). A record covers the interval that ends at its
// time; one that claims more than the log interval (older versions gave an outage to the record
// after it) is taken as covering its last interval only, since nothing was read before that.
LogCoverage CoverageOf(const CLeqData& log, double from, double to);
// The whole log: from its start to its last record.
LogCoverage CoverageOf(const CLeqData& log);

// The log interval: the information record's, else the shortest record duration, else 1 s.
double LogIntervalOf(const CLeqData& log);

}  // namespace quorvant
