#include "report/ReportResults.h"

#include <algorithm>

#include "leq/CLeqData.h"
#include "report/ReportPage.h"

namespace quorvant {

namespace {

bool ZoomedResults(ReportPage& page, ReportResults& results)
{
    const ZoomState& zoom = page.zoom;
    if (zoom.firstVisibleTime < 0 || zoom.lastVisibleTime < 0 ||
        zoom.lastVisibleTime > UINT32_MAX) {
        return false;
    }
    CLeqData& log = page.log;
    const auto from = static_cast<std::uint32_t>(zoom.firstVisibleTime);
    const auto to = static_cast<std::uint32_t>(zoom.lastVisibleTime);
    if (!log.SpanLeq(results.finalLeq, from, to, log.Header().leqCorrection, &results.highestLmax,
                     &results.highestPeak)) {
        return false;
    }
    const std::size_t count = log.RecordCount();
    std::size_t first = 0;
    while (first < count && log.RecordTime(first) < from) {
        ++first;
    }
    std::size_t end = first;
    while (end < count && log.RecordTime(end) <= to) {
        ++end;
    }
    if (end == first) {
        return false;
    }
    results.first = first;
    results.last = end - 1;
    // The span's first record only seeds its Leq, so its peak is not among the span's maxima;
    // the report covers that record all the same.
    results.highestPeak = std::max<double>(results.highestPeak, log.BroadbandRecord(first).peak);
    results.duration = log.RecordTime(results.last) - log.RecordTime(results.first);
    results.zoomed = true;
    // A span over the whole log is answered from the stored session Leq and writes no series;
    // the session Leq then is the running Leq of the range.
    results.leqFromSpanSeries = !(from == log.RecordTime(0) && to == log.RecordTime(count - 1));
    return true;
}

void WholeLogResults(ReportPage& page, ReportResults& results)
{
    CLeqData& log = page.log;
    const std::size_t count = log.RecordCount();
    const LogRecord lastRecord = log.BroadbandRecord(count - 1);
    results = ReportResults{};
    results.last = count - 1;
    results.finalLeq = lastRecord.sessionLeq;
    results.duration = lastRecord.time;
    if (count == 1) {
        results.highestLmax = std::max<double>(results.highestLmax, lastRecord.maxLevel);
        results.highestPeak = std::max<double>(results.highestPeak, lastRecord.peak);
        return;
    }
    // The whole-log span answers with maxima the log keeps up to date as records arrive, so
    // the export reads the records only once, for its table.
    double ignoredLeq = 0.0;
    log.SpanLeq(ignoredLeq, log.RecordTime(0), lastRecord.time, 0.0, &results.highestLmax,
                &results.highestPeak);
}

}  // namespace

ReportResults ComputeReportResults(ReportPage& page, bool zoomedRange)
{
    ReportResults results;
    if (zoomedRange && page.zoom.zoomed && ZoomedResults(page, results)) {
        return results;
    }
    WholeLogResults(page, results);
    return results;
}

std::int64_t ReportedStartTime(const ReportPage& page, const ReportResults& results)
{
    const std::int64_t start = std::int64_t{page.log.Header().startTime} +
                               (results.zoomed ? page.zoom.firstVisibleTime : 0);
    return start - start % 5;
}

}  // namespace quorvant
