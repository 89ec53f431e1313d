/*
 * Works out the numbers a graph's axes are drawn from: the dB limits, the visible time window and
 * the spacing of time labels and ticks. The functions keep no state between calls. In the dB scale
 * the order of steps matters: the automatic span is taken first, fixed settings then replace parts
 * of it, and the limits are corrected last.
 */
#include "display/graph/GraphScale.h"

#include <algorithm>
#include <cmath>

namespace quorvant {

namespace {

// The ranges the meter toolbar offers.
constexpr int kOfferedRanges[] = {120, 100, 80, 60, 50, 40, 30, 20};
constexpr double kEmptyLogEnd = 10.0;
constexpr double kLabelSteps[] = {5, 10, 30, 60, 120, 300, 600, 1800, 3600};

int OfferedRangeOf(double span)
{
    const long rounded = std::lround(span);
    for (int range : kOfferedRanges) {
        if (range == rounded) {
            return range;
        }
    }
    return -1;
}

}  // namespace

DbScale ComputeDbScale(const DbScaleInputs& in)
{
    double highest = in.highestLevel;
    if (in.showPeak && in.highestPeak > in.highestLevel) {
        highest = in.highestPeak;
    }
    double top = 0.0;
    if (highest + 2.0 > 0.0) {
        // Counting instead of a loop keeps a corrupt extreme (1e30 dB) from spinning forever.
        top = 10.0 * std::ceil((highest + 2.0) / 10.0);
    }
    // With levels from 47 to 93.5 dB, top is 100 and bottom drops from 90 by 50 to 40, so autoSpan
    // is 60.
    double bottom = top - 10.0;
    if (bottom > in.lowestLevel - 2.0) {
        bottom -= 10.0 * std::ceil((bottom - (in.lowestLevel - 2.0)) / 10.0);
    }
    const double autoSpan = top - bottom;

    if (in.scaleTop >= 0) {
        top = in.scaleTop;
    }
    bottom = top - (in.scaleRange >= 0 ? in.scaleRange : autoSpan);
    // Raising the bottom shortens the span: top 60 with range 80 gives -20, raised to 0, and the
    // remaining 60 is reported as the changed range.
    if (bottom < 0.0) {
        bottom += 10.0 * std::ceil(-bottom / 10.0);
    }
    // A fixed top of 0 meets the raised bottom at 0 and becomes 10, so the span is never empty.
    if (top <= bottom) {
        top += 10.0 * (std::floor((bottom - top) / 10.0) + 1.0);
    }

    DbScale scale{top, bottom, in.scaleRange, false};
    if (in.scaleRange >= 0 && static_cast<long>(std::trunc(top - bottom)) != in.scaleRange) {
        scale.scaleRange = OfferedRangeOf(top - bottom);
        scale.scaleRangeChanged = true;
    }
    return scale;
}

TimeWindow ComputeTimeWindow(const TimeWindowInputs& in)
{
    if (in.zoomed) {
        return {in.zoomStart, in.zoomEnd};
    }
    TimeWindow window{0.0, in.recordCount >= 2 ? in.lastRecordTime : kEmptyLogEnd};
    if (in.live && in.visibleTimeWhileLog > 0) {
        window.start = std::max(0.0, window.end - in.visibleTimeWhileLog);
    }
    return window;
}

TimeAxisSteps ComputeTimeAxisSteps(double pixelsPerSecond, int textHeight)
{
    TimeAxisSteps steps;
    // At 1 pixel per second and text height 12, 60 s is the first step above 36 pixels, and its
    // half, 30 pixels, exceeds 24, so ticks fall every 30 s. If no step is wide enough, the 3600 s
    // default stays.
    for (double step : kLabelSteps) {
        if (std::lround(step * pixelsPerSecond) > 3 * textHeight) {
            steps.labelStep = step;
            break;
        }
    }
    steps.tickStep = steps.labelStep;
    if (std::lround(steps.labelStep * pixelsPerSecond / 2.0) > 2 * textHeight) {
        steps.tickStep = steps.labelStep / 2.0;
        steps.labelEverySecondTick = true;
    }
    return steps;
}

}  // namespace quorvant
