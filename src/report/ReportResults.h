#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvant {

struct ReportPage;

// The record range a report covers and the results it states about that range.
struct ReportResults {
    std::size_t first = 0;           // first reported record
    std::size_t last = 0;            // last reported record
    bool zoomed = false;             // the range is the zoomed span
    bool leqFromSpanSeries = false;  // the span series holds the running Leq of the range
    double finalLeq = 0.0;
    double highestLmax = -200.0;
    double highestPeak = -200.0;
    std::uint32_t duration = 0;  // seconds from the first to the last reported record
};

// Fixes the reported range: the zoomed span when `zoomedRange` is asked for, the page is zoomed
// and the span's Leq can be computed; the whole log otherwise. The page's log must hold at least
// one record.
ReportResults ComputeReportResults(ReportPage& page, bool zoomedRange);

// When the reported range starts, as reports date it: the log start, or the first visible time
// of a zoomed range, rounded down to a multiple of 5 seconds (absolute seconds).
std::int64_t ReportedStartTime(const ReportPage& page, const ReportResults& results);

}  // namespace quorvant
