/*
 * Works out which seconds of a span the records cover, where the long gaps lie and how much was
 * overloaded. The log interval is settled first, because it both caps each record's duration and
 * sets the shortest gap worth listing. Clipped stretches are sorted and merged before use, so
 * overlaps count once and a single forward pass finds the gaps.
 */
#include "leq/LogCoverage.h"

#include <algorithm>
#include <cmath>

#include "leq/CLeqData.h"

namespace quorvant {

namespace {

// Record times are whole seconds and durations floats: differences below this are rounding.
constexpr double kTimeSlack = 1e-3;

struct Covered {
    double from;
    double to;
};

// The stretches the records cover, clipped to the span, in time order and merged.
std::vector<Covered> CoveredStretches(const CLeqData& log, double interval, double from, double to,
                                      bool overloadedOnly)
{
    std::vector<Covered> stretches;
    stretches.reserve(log.RecordCount());
    for (std::size_t i = 0; i < log.RecordCount(); ++i) {
        const LogRecord record = log.BroadbandRecord(i);
        if (overloadedOnly && record.overload == 0) {
            continue;
        }
        // A NaN would pass through clamp unchanged, so a non-finite duration becomes 0 and the
        // record covers nothing.
        double duration = std::isfinite(record.duration) ? record.duration : 0.0;
        duration = std::clamp(duration, 0.0, interval);
        const double end = std::min<double>(record.time, to);
        const double start = std::max<double>(record.time - duration, from);
        // Also drops records wholly outside the span, whose clipped ends meet or cross.
        if (end > start) {
            stretches.push_back({start, end});
        }
    }
    std::sort(stretches.begin(), stretches.end(),
              [](const Covered& a, const Covered& b) { return a.from < b.from; });
    std::vector<Covered> merged;
    for (const Covered& stretch : stretches) {
        if (!merged.empty() && stretch.from <= merged.back().to + kTimeSlack) {
            // A stretch may lie inside the previous one, so the later end wins: [0, 5] then [2, 3]
            // stays [0, 5].
            merged.back().to = std::max(merged.back().to, stretch.to);
        } else {
            merged.push_back(stretch);
        }
    }
    return merged;
}

double TotalLength(const std::vector<Covered>& stretches)
{
    double seconds = 0.0;
    for (const Covered& stretch : stretches) {
        seconds += stretch.to - stretch.from;
    }
    return seconds;
}

void AddGapIfLong(LogCoverage& coverage, double from, double to)
{
    // With a 1 s interval, 10 to 11 is no gap but 10 to 12 is; shorter holes still lower the
    // measured total.
    if (to - from > coverage.interval + kTimeSlack) {
        coverage.gaps.push_back({from, to});
    }
}

}  // namespace

double LogIntervalOf(const CLeqData& log)
{
    const double stated = log.LogInfo().logInterval;
    if (std::isfinite(stated) && stated >= 1.0 && stated <= 3600.0) {
        return stated;
    }
    double shortest = 0.0;
    for (std::size_t i = 0; i < log.RecordCount(); ++i) {
        const double duration = log.BroadbandRecord(i).duration;
        // Zero means no usable duration has been found yet.
        if (std::isfinite(duration) && duration > 0.0 && (shortest == 0.0 || duration < shortest)) {
            shortest = duration;
        }
    }
    return shortest > 0.0 ? shortest : 1.0;
}

LogCoverage CoverageOf(const CLeqData& log, double from, double to)
{
    LogCoverage coverage;
    coverage.from = from;
    // A reversed span collapses to an empty one at its start.
    coverage.to = std::max(from, to);
    coverage.interval = LogIntervalOf(log);
    const std::vector<Covered> covered =
        CoveredStretches(log, coverage.interval, coverage.from, coverage.to, false);
    double cursor = coverage.from;
    coverage.measured = TotalLength(covered);
    for (const Covered& stretch : covered) {
        AddGapIfLong(coverage, cursor, stretch.from);
        cursor = stretch.to;
    }
    // The stretch after the last record; without records this is the whole span.
    AddGapIfLong(coverage, cursor, coverage.to);
    coverage.overload =
        TotalLength(CoveredStretches(log, coverage.interval, coverage.from, coverage.to, true));
    return coverage;
}

LogCoverage CoverageOf(const CLeqData& log)
{
    const double end = log.RecordCount() > 0 ? log.RecordTime(log.RecordCount() - 1) : 0.0;
    return CoverageOf(log, 0.0, end);
}

}  // namespace quorvant
