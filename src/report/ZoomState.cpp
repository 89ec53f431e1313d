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
RecordRange AscendingRange(const std::vector<Record>& records, const VisibleTimeBounds& bounds)
{
    const auto begin = std::partition_point(
        records.begin(), records.end(),
        [&bounds](const Record& record) { return record.time < bounds.lowest; });
    const auto end = std::partition_point(begin, records.end(), [&bounds](const Record& record) {
        return record.time <= bounds.highest;
    });
    return {static_cast<std::size_t>(begin - records.begin()),
            static_cast<std::size_t>(end - records.begin()), true};
}

}  // namespace

VisibleTimeBounds VisibleBoundsOf(double timeStart, double timeEnd)
{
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
    const VisibleTimeBounds bounds = VisibleBoundsOf(timeStart, timeEnd);
    const RecordRange range = VisibleRange(log, bounds);
    for (std::size_t i = range.begin; i < range.end; ++i) {
        if (!range.exact && !bounds.Contains(log.RecordTime(i))) {
            continue;
        }
        if (state.firstVisibleTime < 0) {
            state.firstVisibleTime = log.RecordTime(i);
        } else if (range.exact) {
            // Ascending times: the last record of the range is the last one shown.
            state.lastVisibleTime = log.RecordTime(range.end - 1);
            break;
        } else {
            state.lastVisibleTime = log.RecordTime(i);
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
    const double timeEnd = count >= 2 ? log.RecordTime(count - 1) : kEmptyLogTimeEnd;
    return VisibleRecords(log, 0.0, timeEnd, false);
}

}  // namespace quorvant
