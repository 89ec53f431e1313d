/*
 * Finds the first and last record times a log graph shows for a time window. The window is widened
 * by a margin and cut to whole seconds, then turned into an index range: by binary search when the
 * record times ascend, otherwise the whole list, which VisibleRecords checks record by record.
 * ZoomedView and WholeLogView only choose the window and the zoomed flag.
 */
#include "report/ZoomState.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "leq/CLeqData.h"

namespace quorvant {

namespace {

constexpr double kVisibleMargin = 11.0;
constexpr double kEmptyLogTimeEnd = 10.0;

template <class Record>
RecordRange AscendingRange(const RecordList<Record>& records, const VisibleTimeBounds& bounds)
{
    const auto begin = std::partition_point(
        records.begin(), records.end(),
        [&bounds](const Record& record) { return record.time < bounds.lowest; });
    // Starts from `begin`, so the range cannot end before it starts, even when no record lies
    // inside.
    const auto end = std::partition_point(begin, records.end(), [&bounds](const Record& record) {
        return record.time <= bounds.highest;
    });
    return {static_cast<std::size_t>(begin - records.begin()),
            static_cast<std::size_t>(end - records.begin()), true};
}

}  // namespace

VisibleTimeBounds VisibleBoundsOf(double timeStart, double timeEnd)
{
    // trunc cuts toward zero, not down: a start of 5.5 gives trunc(-5.5) = -5, an end of 20.7
    // gives trunc(31.7) = 31.
    return {std::trunc(timeStart - kVisibleMargin), std::trunc(timeEnd + kVisibleMargin)};
}

RecordRange VisibleRange(const CLeqData& log, const VisibleTimeBounds& bounds)
{
    if (!log.RecordTimesAscending()) {
        return {0, log.RecordCount(), false};
    }
    return log.IsOctave() ? AscendingRange(log.OctaveRecords(), bounds)
                          : AscendingRange(log.Records(), bounds);
}

ZoomState VisibleRecords(const CLeqData& log, double timeStart, double timeEnd, bool zoomed)
{
    ZoomState state;
    state.zoomed = zoomed;
    // The first shown record's time, then from the second shown record on the latest one's.
    const auto noteShown = [&state](std::int64_t time) {
        (state.firstVisibleTime < 0 ? state.firstVisibleTime : state.lastVisibleTime) = time;
    };
    const VisibleTimeBounds bounds = VisibleBoundsOf(timeStart, timeEnd);
    const RecordRange range = VisibleRange(log, bounds);
    if (range.exact) {
        if (range.end > range.begin) {
            noteShown(log.RecordTime(range.begin));
        }
        // A single shown record leaves lastVisibleTime at -1, just as the scan below does.
        if (range.end - range.begin >= 2) {
            noteShown(log.RecordTime(range.end - 1));
        }
        return state;
    }
    for (std::size_t i = range.begin; i < range.end; ++i) {
        if (bounds.Contains(log.RecordTime(i))) {
            noteShown(log.RecordTime(i));
        }
    }
    return state;
}

ZoomState ZoomedView(const CLeqData& log, double zoomStart, double zoomEnd)
{
    return VisibleRecords(log, zoomStart, zoomEnd, true);
}

ZoomState WholeLogView(const CLeqData& log)
{
    const std::size_t count = log.RecordCount();
    // With fewer than two records the bounds become -11 and 21.
    const double timeEnd = count >= 2 ? log.RecordTime(count - 1) : kEmptyLogTimeEnd;
    return VisibleRecords(log, 0.0, timeEnd, false);
}

}  // namespace quorvant
