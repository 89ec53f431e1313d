/*
 * Turns each reading into what the meter, the SPL window and the toolbar show. Feed first lets the
 * holds rise or decay, then composes the SPL values and the bars, and last hands them to the
 * windows, so the bars belong to the reading just given. The holds and their rings carry over from
 * one reading to the next. ResetHolds has to run before the first Feed and again after a change of
 * rate or interval, since the decay steps are zero until it has set them.
 */
#include "monitor/CDisplayFeed.h"

#include <algorithm>
#include <cmath>

#include "leq/CRemainingLEQ.h"
#include "leq/LiveLogTypes.h"
#include "monitor/IMonitorView.h"
#include "monitor/MeasurementState.h"
#include "monitor/MonitorContext.h"
#include "settings/SettingsRecord.h"

namespace quorvant {

namespace {

// NaN also becomes 0, because a comparison with NaN is false.
double PositiveOrZero(double value)
{
    return value > 0.0 ? value : 0.0;
}

}  // namespace

void CDisplayFeed::ResetHolds()
{
    const SettingsRecord& settings = context_.settings;
    // The lower bound of 1 ms keeps the divisions below away from zero.
    const double rateMs = std::max<std::uint32_t>(settings.readingRateMs, 1);
    // One entry per reading of a log interval: 60 s at 500 ms gives 120. An interval shorter than
    // one reading still gets one entry, and the rings stop at 86400.
    const auto ringLength =
        static_cast<std::size_t>(std::max(1.0, std::round(settings.logInterval * 1000.0 / rateMs)));
    for (int slot = 0; slot < 2; ++slot) {
        holdRing_[slot].Resize(std::min<std::size_t>(ringLength, 86400), 0.0);
        peakHoldRing_[slot].Resize(std::min<std::size_t>(ringLength, 86400), 0.0);
    }
    // At 500 ms there are 2 readings a second, so the bar may fall 36 / 2 = 18 dB per reading.
    const double readingsPerSecond = 1000.0 / rateMs;
    fastDecay_ = kFastDecayPerSecond / readingsPerSecond;
    slowDecay_ = kSlowDecayPerSecond / readingsPerSecond;
    ClearHolds();
}

void CDisplayFeed::ClearHolds()
{
    holds_[0] = holds_[1] = Holds{};
    for (int slot = 0; slot < 2; ++slot) {
        holdRing_[slot].Fill(0.0);
        peakHoldRing_[slot].Fill(0.0);
    }
}

void CDisplayFeed::UpdateHolds(const MeasurementState& state)
{
    const SettingsRecord& settings = context_.settings;
    const bool fast = settings.timeWeightingFast != 0;
    const double level = (fast ? state.currentFast : state.currentSlow) + settings.levelCorrection;
    Holds& holds = holds_[0];
    // The order matters: each value is bounded below by the one just computed, which keeps bar <=
    // hold <= peakHold. At 500 ms, a drop from a steady 70 dB to 40 dB leaves the bar at 52 and
    // the hold at about 65.7.
    holds.bar = std::max(level, holds.bar - fastDecay_);
    holds.hold = std::max(holds.bar, holds.hold - slowDecay_);
    holds.peakHold = std::max(
        {state.currentPeak + settings.levelCorrection, holds.peakHold - slowDecay_, holds.hold});
    for (int slot = 0; slot < 2; ++slot) {
        holdRing_[slot].Push(holds_[slot].hold);
        peakHoldRing_[slot].Push(holds_[slot].peakHold);
    }
}

// The holds carry the level correction, so hiding it means taking it off here.
void CDisplayFeed::ComposeBars(double hidden, bool overload)
{
    for (int slot = 0; slot < 2; ++slot) {
        bars_.bar[slot] = holds_[slot].bar - hidden;
        bars_.hold[slot] = holds_[slot].hold - hidden;
        bars_.peakHold[slot] = holds_[slot].peakHold - hidden;
        bars_.holdRingMax[slot] = RingMaximum(holdRing_[slot]) - hidden;
        bars_.peakHoldRingMax[slot] = RingMaximum(peakHoldRing_[slot]) - hidden;
    }
    bars_.overload[0] = overload;
    bars_.overload[1] = false;
}

void CDisplayFeed::ComposeSplValues(const MeasurementState& state)
{
    const SettingsRecord& settings = context_.settings;
    const bool hide = settings.hideCorrection != 0;
    // The run maxima and the Lmax window are treated as already corrected and lose `hidden`; the
    // current levels and the session Leq are raw and gain the shown correction.
    const double hidden = hide ? settings.levelCorrection : 0.0;
    const double shownLevelCorrection = hide ? 0.0 : settings.levelCorrection;
    const double shownLeqCorrection = hide ? 0.0 : settings.leqCorrection;
    const bool fast = settings.timeWeightingFast != 0;

    spl_.leq = state.sessionLeq + shownLeqCorrection;
    context_.ports.liveLog.GetLiveLeqs(spl_.periodLeq, spl_.rollingLeq);
    spl_.lmaxSinceReset = (fast ? state.fastMaxRun : state.slowMaxRun) - hidden;
    const CSlidingRing<double>& lmaxWindow = fast ? state.lmaxFast : state.lmaxSlow;
    spl_.lmax = RingMaximum(lmaxWindow) - hidden;
    spl_.lmin = RingMinimum(lmaxWindow) - hidden;
    spl_.level = (fast ? state.currentFast : state.currentSlow) + shownLevelCorrection;
    spl_.peakNow = PositiveOrZero(state.currentPeak + shownLevelCorrection);
    spl_.peakMax = PositiveOrZero(state.peakMax + shownLevelCorrection);
    spl_.weighting = context_.run.weighting;
    spl_.logInterval = settings.logInterval;
    spl_.elapsedText = state.elapsedText;
    spl_.overload = state.currentOverload;
    spl_.fast = fast;
    spl_.exceedancesInHistory = state.exceedance.CountInRing();
    spl_.historySeconds = settings.warningHistoryLength;
    spl_.exceedanceTotal = state.exceedance.total;
}

void CDisplayFeed::Feed(const MeasurementState& state)
{
    UpdateHolds(state);
    ComposeSplValues(state);
    const SettingsRecord& settings = context_.settings;
    const double hidden = settings.hideCorrection != 0 ? settings.levelCorrection : 0.0;
    ComposeBars(hidden, state.currentOverload);
    budget_ = context_.ports.remaining.Values();

    IVUDlg& meter = context_.ports.meter;
    meter.SetLevels(spl_.lmaxSinceReset, spl_.lmax, spl_.level, spl_.leq, spl_.fast,
                    spl_.weighting);
    meter.SetBars(bars_);
    meter.RequestRedraw();
    context_.ports.view.SetElapsedText(state.elapsedText);
    context_.ports.spl.UpdateValues(spl_);
}

// Leaves the holds, their rings and the budget as they are: a Feed after it decays from the old
// holds unless ClearHolds ran in between.
void CDisplayFeed::Blank()
{
    bars_ = MeterBars{};
    SplValues blank;
    blank.weighting = context_.run.weighting;
    blank.fast = context_.settings.timeWeightingFast != 0;
    blank.logInterval = context_.settings.logInterval;
    blank.periodLeq = blank.rollingLeq = 0.0;
    spl_ = blank;
    IVUDlg& meter = context_.ports.meter;
    meter.SetLevels(0.0, 0.0, 0.0, 0.0, blank.fast, blank.weighting);
    meter.SetBars(bars_);
    meter.RequestRedraw();
    context_.ports.spl.UpdateValues(spl_);
}

}  // namespace quorvant
