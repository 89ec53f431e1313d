/*
 * Keeps the running Leq of a performance against a target and works out the constant level the
 * remaining time may have. AddInterval drives it: it aligns with the sync source, updates the
 * user-period window, and then adds the interval if a performance is running or may restart.
 * AddReading only starts a performance at the threshold. The object's own lock guards the state,
 * the prepared texts included; some paths take it twice on one thread, so it has to allow
 * re-entry.
 */
#include "leq/CRemainingLEQ.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "core/Energy.h"
#include "leq/IPeriodSyncSource.h"

namespace quorvant {
namespace {

// A running Leq of the budget never shows below zero.
double NotNegative(double level)
{
    return level < 0.0 ? 0.0 : level;
}

}  // namespace

CRemainingLEQ::CRemainingLEQ(const IPeriodSyncSource* syncSource, int startupSyncSkips)
    : syncSource_(syncSource), startupSyncSkips_(startupSyncSkips)
{
    UpdateTexts();
}

template <class T>
T CRemainingLEQ::Read(const T& member) const
{
    CMutexLocker lock(*this);
    return member;
}

void CRemainingLEQ::SetSyncSource(const IPeriodSyncSource* syncSource)
{
    CMutexLocker lock(*this);
    syncSource_ = syncSource;
}

RemainingLeqValues CRemainingLEQ::Values() const
{
    CMutexLocker lock(*this);
    // Filled by position in the member order of RemainingLeqValues; neighbours of the same type
    // would swap silently if either order changed.
    return {currentLeq_,  remainingLeq_,        targetLeq_,   userPeriodLeq_,
            elapsed_,     performanceTime_,     userPeriod_,  running_,
            budgetValid_, performanceTimeText_, elapsedText_, remainingTimeText_};
}

void CRemainingLEQ::Reset(std::uint32_t performanceTime, double targetLeq, bool restartWhenFinished,
                          double threshold, bool useThreshold)
{
    CMutexLocker lock(*this);
    ResetLocked(performanceTime, targetLeq, restartWhenFinished, threshold, useThreshold);
}

void CRemainingLEQ::Reset(const RemainingLeqSettings& settings)
{
    Reset(settings.performanceTime, settings.targetLeq, settings.restartWhenFinished,
          settings.threshold, settings.useThreshold);
}

void CRemainingLEQ::Restart()
{
    CMutexLocker lock(*this);
    ResetLocked(performanceTime_, targetLeq_, restartWhenFinished_, threshold_, useThreshold_);
}

RemainingLeqSettings CRemainingLEQ::Settings() const
{
    CMutexLocker lock(*this);
    return {performanceTime_, targetLeq_, restartWhenFinished_, threshold_, useThreshold_};
}

// The caller holds the lock. With a threshold in use the performance waits for AddReading.
// SynchronisePeriod may call back here with the source's length; the nested call then finds the
// lengths equal and makes no clock test, which ends the recursion. The user-period window is left
// alone.
void CRemainingLEQ::ResetLocked(std::uint32_t performanceTime, double targetLeq,
                                bool restartWhenFinished, double threshold, bool useThreshold)
{
    performanceTime_ = performanceTime;
    targetLeq_ = targetLeq;
    restartWhenFinished_ = restartWhenFinished;
    threshold_ = threshold;
    useThreshold_ = useThreshold;
    currentLeq_ = 0.0;
    remainingLeq_ = 0.0;
    elapsed_ = 0;
    running_ = !useThreshold;
    budgetValid_ = true;
    UpdateTexts();
    SynchronisePeriod(false, 0);
}

void CRemainingLEQ::StartPerformance()
{
    currentLeq_ = 0.0;
    remainingLeq_ = 0.0;
    elapsed_ = 0;
    running_ = true;
    budgetValid_ = true;
}

void CRemainingLEQ::AddReading(double slowLevel)
{
    CMutexLocker lock(*this);
    // This also holds after a finished performance, so a loud reading starts the next one even
    // without restartWhenFinished_.
    if (!running_ && useThreshold_ && slowLevel >= threshold_) {
        StartPerformance();
    }
}

void CRemainingLEQ::AddInterval(double intervalLeq, std::uint32_t intervalLength)
{
    CMutexLocker lock(*this);
    // Synchronising comes first because it may reset the budget, and this interval must count in
    // the new period. The user-period Leq goes on even while no performance runs.
    SynchronisePeriod(true, intervalLength);
    UpdateUserPeriod(intervalLeq, intervalLength);
    if (!running_) {
        if (!restartWhenFinished_) {
            return;
        }
        StartPerformance();
    }
    AccumulateInterval(intervalLeq, intervalLength);
    UpdateTexts();
}

void CRemainingLEQ::AccumulateInterval(double intervalLeq, std::uint32_t intervalLength)
{
    const std::uint32_t total = elapsed_ + intervalLength;
    currentLeq_ = elapsed_ == 0
                      ? intervalLeq
                      : NotNegative(EnergyStep(currentLeq_, total, intervalLeq, intervalLength));
    elapsed_ = total;
    // Signed, so that an interval overshooting the end gives a negative rest: 3600 - 3660 is -60,
    // not a huge unsigned number. The finishing interval returns before the budget step, so
    // remainingLeq_ keeps its previous value.
    const std::int64_t left = static_cast<std::int64_t>(performanceTime_) - total;
    if (left <= 0) {
        running_ = false;
        return;
    }
    if (!budgetValid_) {
        return;
    }
    const long double allowed =
        EnergyLeft(targetLeq_, performanceTime_, LevelToEnergy(currentLeq_) * total);
    if (allowed > 0) {
        remainingLeq_ = EnergyToLevel(allowed / static_cast<long double>(left));
    } else {
        // Stays false until a performance starts or the budget is reset; later intervals still
        // count towards the current Leq.
        budgetValid_ = false;  // the remaining Leq keeps its last value
    }
}

void CRemainingLEQ::SynchronisePeriod(bool withClockTest, std::uint32_t intervalLength)
{
    // Counted before the source is looked at, so resets and added intervals use up a skip even
    // when no source is set.
    if (startupSyncSkips_ > 0) {
        --startupSyncSkips_;
        return;
    }
    if (syncSource_ == nullptr) {
        return;
    }
    const auto periodLength = syncSource_->SyncedPeriodLength();
    if (!periodLength) {
        return;
    }
    if (*periodLength != performanceTime_) {
        ResetLocked(*periodLength, targetLeq_, restartWhenFinished_, threshold_, useThreshold_);
        ClearUserPeriod();
    }
    if (!withClockTest || performanceTime_ == 0) {
        return;
    }
    // A new guideline period began within the interval being added: it becomes the period's first.
    const std::int64_t period = performanceTime_;
    // With a period of 3600 s and intervals of 60 s, Now() = 7265 gives 7205 % 3600 = 5, below 60,
    // so the budget restarts; one interval later the result is 65 and it runs on. The second
    // modulo lifts a negative remainder into 0 to period - 1.
    const std::int64_t sinceStart =
        ((syncSource_->Now() - intervalLength) % period + period) % period;
    if (sinceStart < static_cast<std::int64_t>(intervalLength)) {
        ResetLocked(performanceTime_, targetLeq_, restartWhenFinished_, threshold_, useThreshold_);
        ClearUserPeriod();
    }
}

void CRemainingLEQ::UpdateUserPeriod(double intervalLeq, std::uint32_t intervalLength)
{
    if (intervalLength == 0) {
        return;  // no length, no place in a window of lengths
    }
    // A user period of 300 s holds 5 intervals of 60 s. When the interval becomes 30 s the size
    // turns to 10, and the window starts over with this interval alone.
    const std::uint32_t size = userPeriod_ / intervalLength;
    if (size != windowSize_) {
        windowSize_ = size;
        windowFill_ = 1;
        window_.assign(1, intervalLeq);
        userPeriodLeq_ = intervalLeq;
        return;
    }
    window_.push_front(intervalLeq);
    if (window_.size() > windowSize_) {
        window_.pop_back();
    }
    windowFill_ = std::min(windowFill_ + 1, windowSize_);
    if (windowFill_ <= 1) {
        return;
    }
    // Formed anew from the whole window, newest first, so an interval that dropped out leaves no
    // trace. `accumulated` includes the interval being added: 120, 180 and so on for 60 s.
    double level = intervalLeq;
    double accumulated = intervalLength;
    for (std::uint32_t i = 1; i < windowFill_; ++i) {
        accumulated += intervalLength;
        level = NotNegative(EnergyStep(level, accumulated, window_[i], intervalLength));
    }
    userPeriodLeq_ = level;
}

void CRemainingLEQ::SetUserPeriod(std::uint32_t seconds)
{
    CMutexLocker lock(*this);
    userPeriod_ = seconds;
    ClearUserPeriod();
}

void CRemainingLEQ::ClearUserPeriod()
{
    CMutexLocker lock(*this);
    userPeriodLeq_ = 0.0;
    windowSize_ = 0;
    windowFill_ = 0;
    window_.clear();
}

void CRemainingLEQ::AdjustCurrent(double delta)
{
    CMutexLocker lock(*this);
    // Shifts only the Leq so far; the remaining Leq follows with the next interval that is added
    // to a running budget.
    currentLeq_ += delta;
}

void CRemainingLEQ::UpdateTexts()
{
    performanceTimeText_ = FormatSpan(performanceTime_);
    elapsedText_ = FormatSpan(elapsed_);
    // The comparison keeps the unsigned subtraction from wrapping once the elapsed time passes the
    // performance time.
    remainingTimeText_ = FormatSpan(elapsed_ < performanceTime_ ? performanceTime_ - elapsed_ : 0);
}

// Once a larger unit is shown, the smaller ones follow even when zero: 86405 gives "1d00h00m05s",
// and 0 gives "00s". The largest input has 15 digits of days, 25 characters in all, so the buffer
// is never filled.
std::string CRemainingLEQ::FormatSpan(std::uint64_t seconds)
{
    const std::uint64_t days = seconds / 86400;
    const std::uint64_t hours = (seconds % 86400) / 3600;
    const std::uint64_t minutes = (seconds % 3600) / 60;
    const std::uint64_t rest = seconds % 60;
    char text[96];
    int used = 0;
    if (days > 0) {
        used += std::snprintf(text + used, sizeof text - used, "%" PRIu64 "d", days);
    }
    if (days > 0 || hours > 0) {
        used += std::snprintf(text + used, sizeof text - used, "%02" PRIu64 "h", hours);
    }
    if (days > 0 || hours > 0 || minutes > 0) {
        used += std::snprintf(text + used, sizeof text - used, "%02" PRIu64 "m", minutes);
    }
    std::snprintf(text + used, sizeof text - used, "%02" PRIu64 "s", rest);
    return text;
}

// Each getter locks for its own value only, so an interval may arrive between two calls; use
// Values() for figures that must belong together.
double CRemainingLEQ::CurrentLeq() const
{
    return Read(currentLeq_);
}
double CRemainingLEQ::RemainingLeq() const
{
    return Read(remainingLeq_);
}
std::uint32_t CRemainingLEQ::Elapsed() const
{
    return Read(elapsed_);
}
std::uint32_t CRemainingLEQ::PerformanceTime() const
{
    return Read(performanceTime_);
}
double CRemainingLEQ::TargetLeq() const
{
    return Read(targetLeq_);
}
bool CRemainingLEQ::RestartWhenFinished() const
{
    return Read(restartWhenFinished_);
}
bool CRemainingLEQ::Running() const
{
    return Read(running_);
}
// Finishing a performance does not clear this, so test Running() as well, as BudgetShown() does.
bool CRemainingLEQ::BudgetValid() const
{
    return Read(budgetValid_);
}
double CRemainingLEQ::Threshold() const
{
    return Read(threshold_);
}
bool CRemainingLEQ::UseThreshold() const
{
    return Read(useThreshold_);
}
std::uint32_t CRemainingLEQ::UserPeriod() const
{
    return Read(userPeriod_);
}
double CRemainingLEQ::UserPeriodLeq() const
{
    return Read(userPeriodLeq_);
}
std::uint32_t CRemainingLEQ::WindowSize() const
{
    return Read(windowSize_);
}
std::uint32_t CRemainingLEQ::WindowFill() const
{
    return Read(windowFill_);
}
std::string CRemainingLEQ::PerformanceTimeText() const
{
    return Read(performanceTimeText_);
}
std::string CRemainingLEQ::ElapsedText() const
{
    return Read(elapsedText_);
}
std::string CRemainingLEQ::RemainingTimeText() const
{
    return Read(remainingTimeText_);
}

}  // namespace quorvant
