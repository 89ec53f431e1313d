#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvant {

class CLeqData;

// What the log graph last showed: whether a zoom is in force and the times (seconds since log
// start) of the first and last record it drew, -1 when it drew none. Reports take their zoomed
// range from these.
struct ZoomState {
    bool zoomed = false;
    std::int64_t firstVisibleTime = -1;
    std::int64_t lastVisibleTime = -1;
};

// The graph draws every record whose time t satisfies
// whole part of (timeStart - 11) <= t <= whole part of (timeEnd + 11), so that its curves run on
// to the plot edges.
struct VisibleTimeBounds {
    double lowest = 0.0;
    double highest = 0.0;

    bool Contains(double time) const { return time >= lowest && time <= highest; }
};
VisibleTimeBounds VisibleBoundsOf(double timeStart, double timeEnd);

// Record indices [begin, end) that hold every record inside the bounds. When the log's record
// times ascend they are found by binary search and are exactly the records inside (`exact`);
// otherwise the range is the whole list and each record must be checked.
struct RecordRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool exact = false;
};
RecordRange VisibleRange(const CLeqData& log, const VisibleTimeBounds& bounds);

ZoomState VisibleRecords(const CLeqData& log, double timeStart, double timeEnd, bool zoomed);

// The graph zoomed to [zoomStart, zoomEnd] seconds since log start.
ZoomState ZoomedView(const CLeqData& log, double zoomStart, double zoomEnd);

// The graph showing the whole log: from 0 to the last record (to 10 s with fewer than two
// records).
ZoomState WholeLogView(const CLeqData& log);

}  // namespace quorvant
