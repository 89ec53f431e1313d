#pragma once

#include <cstddef>

namespace quorvant {

// What the dB scale is computed from: the log's extremes and the user's fixed top and range
// (-1 = automatic).
struct DbScaleInputs {
    double highestLevel = 90.0;
    double lowestLevel = 50.0;
    double highestPeak = 100.0;
    bool showPeak = false;
    int scaleTop = -1;
    int scaleRange = -1;
};

struct DbScale {
    double top = 0.0;
    double bottom = 0.0;
    // The Scale Range in force afterwards: a fixed range the scale could not keep becomes the
    // offered range it ended up with, or automatic.
    int scaleRange = -1;
    bool scaleRangeChanged = false;
};

// Whole tens around the data, two dB of headroom each way; never below 0 dB.
DbScale ComputeDbScale(const DbScaleInputs& in);

// Seconds since log start at the plot's left and right edges.
struct TimeWindow {
    double start = 0.0;
    double end = 10.0;
};

struct TimeWindowInputs {
    bool zoomed = false;
    double zoomStart = 0.0;
    double zoomEnd = 0.0;
    bool live = false;
    int visibleTimeWhileLog = 0;
    std::size_t recordCount = 0;
    double lastRecordTime = 0.0;
};

TimeWindow ComputeTimeWindow(const TimeWindowInputs& in);

// Steps of the time axis for a plot scale: labels at least three text heights apart; ticks at
// half steps when those are still more than two text heights apart, labelling every second.
struct TimeAxisSteps {
    double labelStep = 3600.0;
    double tickStep = 3600.0;
    bool labelEverySecondTick = false;
};

TimeAxisSteps ComputeTimeAxisSteps(double pixelsPerSecond, int textHeight);

}  // namespace quorvant
