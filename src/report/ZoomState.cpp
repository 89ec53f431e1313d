#include "report/ZoomState.h"

#include <cmath>

#include "leq/CLeqData.h"

namespace quorvant {

namespace {

constexpr double kVisibleMargin = 11.0;
constexpr double kEmptyLogTimeEnd = 10.0;

}  // namespace

VisibleTimeBounds VisibleBoundsOf(double timeStart, double timeEnd)
{
    return {std::trunc(timeStart - kVisibleMargin), std::trunc(timeEnd + kVisibleMargin)};
}

ZoomState VisibleRecords(const CLeqData& log, double timeStart, double timeEnd, bool zoomed)
{
    ZoomState state;
    state.zoomed = zoomed;
    const VisibleTimeBounds bounds = VisibleBoundsOf(timeStart, timeEnd);
    const std::size_t count = log.RecordCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (!bounds.Contains(log.RecordTime(i))) {
            continue;
        }
        if (state.firstVisibleTime < 0) {
            state.firstVisibleTime = log.RecordTime(i);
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
