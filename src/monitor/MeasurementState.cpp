/*
 * Sizes and resets the windows of the live measurement and counts exceedances reading by reading.
 * Window lengths follow from a time span and the reading rate, so SizeWindows has to run again
 * when either changes.
 */
#include "monitor/MeasurementState.h"

#include <algorithm>

#include "settings/SettingsRecord.h"

namespace quorvant {

void ExceedanceHistory::Record(double level, double warningLevel)
{
    // Only the rising edge counts: a level that stays above the warning is one exceedance.
    bool flag = false;
    // The latch is released only by a level not above the warning. With a warning of 80, the
    // levels 79, 81, 82, 79, 81 give the flags 0, 1, 0, 0, 1 and a total of 2.
    if (!latch || !(level > warningLevel)) {
        flag = level > warningLevel;
        latch = flag;
    }
    // Readings without an exceedance are pushed too, which keeps the ring's entries in step with
    // time.
    ring.Push(flag ? 1 : 0);
    if (flag) {
        ++total;
    }
}

std::uint32_t ExceedanceHistory::CountInRing() const
{
    std::uint32_t count = 0;
    ring.ForEach([&](std::uint8_t flag) { count += flag != 0 ? 1 : 0; });
    return count;
}

void ExceedanceHistory::Clear()
{
    ring.Fill(0);
    latch = false;
    total = 0;
}

void MeasurementState::SizeWindows(const SettingsRecord& settings)
{
    const std::uint32_t rate = settings.readingRateMs;
    const std::size_t intervalReadings = WindowLength(settings.logInterval, rate);
    const std::size_t lmaxReadings = WindowLength(settings.lmaxReadingTime, rate);
    for (CSlidingRing<double>* ring : {&intervalFast, &intervalSlow, &intervalPeak}) {
        ring->Resize(intervalReadings);
    }
    lmaxFast.Resize(lmaxReadings);
    lmaxSlow.Resize(lmaxReadings);
    octaveRing.Resize(intervalReadings);
    exceedance.ring.Resize(WindowLength(settings.warningHistoryLength, rate));
}

// The elapsed time, the interval boundaries and the elapsed text are left alone; a caller that
// restarts the clock must set those itself.
void MeasurementState::Clear()
{
    for (CSlidingRing<double>* ring :
         {&intervalFast, &intervalSlow, &intervalPeak, &lmaxFast, &lmaxSlow}) {
        ring->Fill(0.0);
    }
    octaveRing.Fill(OctaveBandSet{});
    bandLeq.fill(0.0);
    currentFast = currentSlow = currentPeak = 0.0;
    currentOverload = false;
    peakMax = fastMaxRun = slowMaxRun = 0.0;
    sessionLeq = 0.0;
    intervalCount = 0;
    measuredSeconds = 0;
    readingsInInterval = 0;
    lastReading = LevelReading{};
    overloadSeen = false;
    exceedance.Clear();
}

}  // namespace quorvant
