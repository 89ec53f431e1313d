/*
 * Turns the readings of one log interval into a record and keeps the running session values in the
 * MeasurementState. CloseBeforeGap first finishes an interval in which the readings broke off;
 * Close does the closing itself: it moves the boundary, folds the Leq, gathers weather and
 * statistics, appends the record and starts the interval's counters afresh. The session Leq values
 * stay uncorrected in the state and get their correction only on the way out, so repeated folding
 * cannot add it twice.
 */
#include "monitor/CIntervalCloser.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Energy.h"
#include "leq/CRemainingLEQ.h"
#include "monitor/IMonitorView.h"
#include "monitor/MeasurementState.h"
#include "monitor/MonitorContext.h"
#include "settings/SettingsRecord.h"

namespace quorvant {

namespace {

// While the interval window still holds the zeros of a reset, its minimum says nothing.
constexpr double kUnfilledWindowGap = 50.0;
constexpr double kUnfilledWindowMinimum = 6.02;

}  // namespace

// `total` already includes `length`: after 120 measured seconds, a new interval of 60 s is folded
// with 180 and 60.
double CIntervalCloser::FoldLeq(double running, double total, double level, double length)
{
    const double folded = EnergyStep(running, total, level, length);
    return folded < 0.0 ? 0.0 : folded;
}

void CIntervalCloser::Close(MeasurementState& state, const LevelReading& reading,
                            std::uint32_t elapsedSeconds, bool octaveMode)
{
    // The subtraction is unsigned: `elapsedSeconds` must not lie before `lastBoundary`, or the
    // period wraps to a huge number.
    const std::uint32_t period = elapsedSeconds - state.lastBoundary;
    const bool sync = AdvanceBoundary(state, elapsedSeconds);
    state.lastBoundary = elapsedSeconds;
    // Without gaps the measured time is the elapsed time.
    const double total = std::max<std::uint32_t>(state.measuredSeconds + period, 1);
    // At least 1, so a closing in the same second as the last one still has a weight in the fold.
    const double length = std::max<std::uint32_t>(period, 1);
    state.measuredSeconds += period;

    // The first interval has nothing to be folded into and sets the session Leq outright.
    state.sessionLeq = state.intervalCount == 0
                           ? reading.leq
                           : FoldLeq(state.sessionLeq, total, reading.leq, length);
    context_.ports.remaining.AddInterval(reading.leq + LeqCorrection(),
                                         static_cast<std::uint32_t>(length));

    LiveRecordValues values;
    values.time = elapsedSeconds;
    values.sessionLeq = state.sessionLeq + LeqCorrection();
    values.peak = RingMaximum(state.intervalPeak);
    values.overload = state.overloadSeen;
    values.intervalLeq = reading.leq;
    values.duration = length;
    ReadWeather(values);
    IntervalStatistics(state, reading, values);

    ILiveLog& log = context_.ports.liveLog;
    if (octaveMode) {
        LiveBandValues bands;
        OctaveStatistics(state, length, total, bands);
        log.AppendLiveRecord(values, bands);
        // Comes after the record is appended, so that the next interval's band values start afresh
        // on the device.
        context_.ports.device.ResetMeasurements(true);
    } else {
        log.AppendLiveRecord(values);
    }
    context_.health.RecordWritten(log.FileInStep());
    if (sync) {
        log.RealignRecord(state.intervalSeconds);
    }
    state.overloadSeen = false;
    state.readingsInInterval = 0;
    // Raised last, because the statistics above take a count of 0 to mean the first interval.
    ++state.intervalCount;
}

void CIntervalCloser::CloseBeforeGap(MeasurementState& state, std::uint32_t elapsedSeconds,
                                     bool octaveMode)
{
    // With intervals of 60 s and the next boundary at 120, a reading at 179 returns here, while
    // one at 180 counts as a gap.
    if (elapsedSeconds < state.nextBoundary + state.intervalSeconds) {
        return;  // no whole interval went without a reading
    }
    if (state.readingsInInterval > 0) {
        // The last reading before the gap stands for the device's logger values.
        Close(state, state.lastReading, state.nextBoundary, octaveMode);
    }
    // The gap is skipped without being added to `measuredSeconds`, so the session Leq weighs
    // measured time only.
    state.lastBoundary = elapsedSeconds;
    AdvanceBoundary(state, elapsedSeconds);
    // Readings from before the gap must not enter the statistics of the interval that begins now.
    for (CSlidingRing<double>* ring :
         {&state.intervalFast, &state.intervalSlow, &state.intervalPeak}) {
        ring->Fill(0.0);
    }
    state.octaveRing.Fill(OctaveBandSet{});
    state.overloadSeen = false;
    state.readingsInInterval = 0;
}

bool CIntervalCloser::AdvanceBoundary(MeasurementState& state, std::uint32_t elapsedSeconds)
{
    const std::uint32_t step = state.intervalSeconds;
    // With a step of 1 every second is on the grid, and a step of 0 must not reach the modulo
    // below.
    if (step < 2) {
        state.nextBoundary = elapsedSeconds + step;
        return false;
    }
    const std::uint32_t offGrid = elapsedSeconds % step;
    if (offGrid != 0) {
        // A late reading: the next closing goes back onto the grid of whole intervals.
        state.boundaryMisaligned = true;
        // With a step of 60, a closing at 125 is 5 s off the grid and sets the next boundary to
        // 180. The interval closed there lasts 55 s, and being back on the grid it returns true
        // once, so that Close realigns the record.
        state.nextBoundary = elapsedSeconds + step - offGrid;
        return false;
    }
    state.nextBoundary = elapsedSeconds + step;
    if (state.boundaryMisaligned) {
        state.boundaryMisaligned = false;
        return true;
    }
    return false;
}

void CIntervalCloser::ReadWeather(LiveRecordValues& values)
{
    if (!context_.run.weatherSensors) {
        return;
    }
    const bool logged = context_.settings.logWeather != 0;
    IMonitorView& view = context_.ports.view;
    // Weather that is neither logged nor shown costs no device read.
    if (!logged && !view.WeatherWindowOpen()) {
        return;
    }
    // A background read answers after this interval: the record then carries the newest
    // values read, taken about one interval earlier.
    context_.RefreshWeather();
    const WeatherValues& weather = context_.run.latestWeather;
    view.ShowWeather(weather.temperature, weather.humidity, weather.windSpeed,
                     weather.windDirection);
    view.OfferStartTemperature(weather.temperature);
    if (logged) {
        values.temperature = weather.temperature;
        values.humidity = weather.humidity;
        values.windSpeed = weather.windSpeed;
        values.windDirection = weather.windDirection;
    }
}

void CIntervalCloser::IntervalStatistics(const MeasurementState& state, const LevelReading& reading,
                                         LiveRecordValues& values) const
{
    const CSlidingRing<double>& window = Fast() ? state.intervalFast : state.intervalSlow;
    values.minLevel = RingMinimum(window);
    values.level = RingMean(window);
    // Only the device's maximum gets the level correction here; mean and minimum are taken as the
    // window holds them.
    values.maxLevel = (Fast() ? reading.fastMax : reading.slowMax) + LevelCorrection();
    // With a mean of 60 dB and a leftover minimum of 0, 60 - 50 is above 0, so the minimum becomes
    // 60 - 6.02 = 53.98 dB. Later intervals are not tested.
    if (state.intervalCount == 0 && values.level - kUnfilledWindowGap > values.minLevel) {
        values.minLevel = values.level - kUnfilledWindowMinimum;
    }
}

// Needs at least one pushed set, since the means divide by the count. `period` comes before
// `total` here, the other way round than in FoldLeq.
void CIntervalCloser::OctaveStatistics(MeasurementState& state, double period, double total,
                                       LiveBandValues& bands) const
{
    const OctaveGroup levelGroup = Fast() ? kGroupFast : kGroupSlow;
    const OctaveGroup maxGroup = Fast() ? kGroupFastMax : kGroupSlowMax;
    double count = 0.0;
    state.octaveRing.ForEachPushed([&](const OctaveBandSet&) { count += 1.0; });
    for (std::size_t b = 0; b < kOctaveBandCount; ++b) {
        double sum = 0.0;
        double lowest = std::numeric_limits<double>::max();
        double highest = std::numeric_limits<double>::lowest();
        state.octaveRing.ForEachPushed([&](const OctaveBandSet& set) {
            sum += set.At(levelGroup, b);
            lowest = std::min(lowest, set.At(levelGroup, b));
            highest = std::max(highest, set.At(maxGroup, b));
        });
        // The newest Leq stands for the whole interval, as Close resets the device's measurements
        // after each octave record.
        const double latest = state.octaveRing.Newest().At(kGroupLeq, b);
        state.bandLeq[b] =
            state.intervalCount == 0 ? latest : FoldLeq(state.bandLeq[b], total, latest, period);
        // The plain mean of the decibel values, not an energy average. The ring holds raw band
        // levels, so all three statistics get the correction here.
        bands.level[b] = sum / count + LevelCorrection();
        bands.min[b] = lowest + LevelCorrection();
        bands.max[b] = highest + LevelCorrection();
        bands.intervalLeq[b] = latest;
        bands.sessionLeq[b] = state.bandLeq[b] + LeqCorrection();
    }
    bands.bandCount = static_cast<int>(kOctaveBandCount);
}

double CIntervalCloser::LevelCorrection() const
{
    return context_.settings.levelCorrection;
}

double CIntervalCloser::LeqCorrection() const
{
    return context_.settings.leqCorrection;
}

bool CIntervalCloser::Fast() const
{
    return context_.settings.timeWeightingFast != 0;
}

}  // namespace quorvant
