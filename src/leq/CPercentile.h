#pragma once

#include <span>
#include <vector>

#include "leq/LogRecord.h"

namespace quorvant {

// Percentile levels LN of a span of log records: the level exceeded by N percent of the records.
// Record ranges run from `first` to `last` inclusive; a `last` below `first` means "to the last
// record". A result of -1.0 means there is no answer (empty range, all values equal, unknown
// field).
//
// Each call sorts the range once and then bisects with binary searches; asking for several N of
// one range at once shares that sort.
class CPercentile {
public:
    enum Field {
        kMaxLevel = 0,
        kMinLevel = 1,
        kLevel = 2,
        kBandMax = 3,  // octave records only, like the two below
        kBandMin = 4,
        kBandLevel = 5,
    };

    double PercentileLevel(double n, int field, std::span<const LogRecord> records, int first,
                           int last) const;
    double PercentileLevelOctave(double n, int field, int band,
                                 std::span<const OctaveLogRecord> records, int first,
                                 int last) const;

    std::vector<double> PercentileLevels(const std::vector<double>& ns, int field,
                                         std::span<const LogRecord> records, int first,
                                         int last) const;
    std::vector<double> PercentileLevelsOctave(const std::vector<double>& ns, int field, int band,
                                               std::span<const OctaveLogRecord> records, int first,
                                               int last) const;
};

}  // namespace quorvant
