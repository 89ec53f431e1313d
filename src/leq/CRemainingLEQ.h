#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "core/CMutex.h"

namespace quorvant {

class IPeriodSyncSource;

// The noise budget of a performance: from a target Leq and a performance time it accumulates the
// Leq so far and tells which constant level the rest may still have ("What's Left") and how much
// time is left. Beside it runs a short user-period Leq over the last few intervals.
//
// Written by the acquisition cycle, read by the SPL window on paint: every operation and every
// read takes the calculator's own lock.
class CRemainingLEQ : public CMutex {
public:
    // The first calls of the period synchronisation after program start are ignored: the settings
    // and the log in force are not known yet when the SPL window first resets the budget.
    static constexpr int kStartupSyncSkips = 2;

    explicit CRemainingLEQ(const IPeriodSyncSource* syncSource = nullptr,
                           int startupSyncSkips = kStartupSyncSkips);

    void Reset(std::uint32_t performanceTime, double targetLeq, bool restartWhenFinished,
               double threshold, bool useThreshold);
    void AddReading(double slowLevel);
    void AddInterval(double intervalLeq, std::uint32_t intervalLength);
    void SetUserPeriod(std::uint32_t seconds);
    void ClearUserPeriod();
    void AdjustCurrent(double delta);

    double CurrentLeq() const;
    double RemainingLeq() const;
    std::uint32_t Elapsed() const;
    std::uint32_t PerformanceTime() const;
    double TargetLeq() const;
    bool RestartWhenFinished() const;
    bool Running() const;
    bool BudgetValid() const;
    double Threshold() const;
    bool UseThreshold() const;
    std::uint32_t UserPeriod() const;
    double UserPeriodLeq() const;
    std::uint32_t WindowSize() const;
    std::uint32_t WindowFill() const;
    std::string PerformanceTimeText() const;
    std::string ElapsedText() const;
    std::string RemainingTimeText() const;

    // "1d02h03m04s", "02h03m04s", "03m04s" or "04s".
    static std::string FormatSpan(std::uint64_t seconds);

private:
    template <class T>
    T Read(const T& member) const;

    void ResetLocked(std::uint32_t performanceTime, double targetLeq, bool restartWhenFinished,
                     double threshold, bool useThreshold);
    void StartPerformance();
    void SynchronisePeriod(bool withClockTest, std::uint32_t intervalLength);
    void UpdateUserPeriod(double intervalLeq, std::uint32_t intervalLength);
    void AccumulateInterval(double intervalLeq, std::uint32_t intervalLength);
    void UpdateTexts();

    const IPeriodSyncSource* syncSource_;
    int startupSyncSkips_;

    double currentLeq_ = 0.0;
    double remainingLeq_ = 0.0;
    std::uint32_t elapsed_ = 0;
    std::uint32_t performanceTime_ = 0;
    double targetLeq_ = 0.0;
    bool restartWhenFinished_ = false;
    bool running_ = false;
    bool budgetValid_ = false;
    double threshold_ = 0.0;
    bool useThreshold_ = false;
    std::uint32_t userPeriod_ = 0;
    double userPeriodLeq_ = 0.0;
    std::uint32_t windowSize_ = 0;
    std::uint32_t windowFill_ = 0;
    std::deque<double> window_;  // interval Leqs of the user period, newest first
    std::string performanceTimeText_;
    std::string elapsedText_;
    std::string remainingTimeText_;
};

}  // namespace quorvant
