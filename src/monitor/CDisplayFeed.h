#pragma once

#include "leq/CRemainingLEQ.h"
#include "monitor/CSlidingRing.h"
#include "monitor/ISplWindow.h"
#include "monitor/IVUDlg.h"

namespace quorvant {

struct MeasurementState;
struct MonitorContext;

// The values the level meter, the SPL window and the toolbar show of each reading: the decaying
// bar holds and the corrected (or, on request, uncorrected) levels.
class CDisplayFeed {
public:
    static constexpr double kFastDecayPerSecond = 36.0;
    static constexpr double kSlowDecayPerSecond = 8.6667;

    explicit CDisplayFeed(MonitorContext& context) : context_(context) {}

    // Clears the holds and sizes their display rings for the current rate and interval.
    void ResetHolds();
    void ClearHolds();
    // Updates the holds with the newest reading and feeds every display.
    void Feed(const MeasurementState& state);
    // Zero values, so the displays show no reading.
    void Blank();

    const MeterBars& Bars() const { return bars_; }
    const SplValues& LastSplValues() const { return spl_; }
    // The remaining-Leq budget as it stood at the last reading; shown only while
    // `BudgetShown()` (a performance runs and its budget is not used up).
    const RemainingLeqValues& LastBudget() const { return budget_; }

private:
    struct Holds {
        double bar = 0.0;
        double hold = 0.0;
        double peakHold = 0.0;
    };

    void UpdateHolds(const MeasurementState& state);
    void ComposeBars(double hiddenCorrection, bool overload);
    void ComposeSplValues(const MeasurementState& state);

    MonitorContext& context_;
    Holds holds_[2];
    CSlidingRing<double> holdRing_[2];
    CSlidingRing<double> peakHoldRing_[2];
    double fastDecay_ = 0.0;
    double slowDecay_ = 0.0;
    MeterBars bars_;
    SplValues spl_;
    RemainingLeqValues budget_;
};

}  // namespace quorvant
