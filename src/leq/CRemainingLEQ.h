#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "core/CMutex.h"

namespace quorvant {

class IPeriodSyncSource;

// What the user sets of the budget.
struct RemainingLeqSettings {
    std::uint32_t performanceTime = 3600;  // s
    double targetLeq = 99.0;               // dB
    bool restartWhenFinished = false;
    double threshold = 80.0;  // LSlow, dB
    bool useThreshold = false;

    bool operator==(const RemainingLeqSettings&) const = default;
};

// Everything the budget shows, read under one lock: what the SPL window paints and what a
// remote view may publish.
struct RemainingLeqValues {
    double currentLeq = 0.0;
    double remainingLeq = 0.0;
    double targetLeq = 0.0;
    double userPeriodLeq = 0.0;
    std::uint32_t elapsed = 0;
    std::uint32_t performanceTime = 0;
    std::uint32_t userPeriod = 0;
    bool running = false;
    bool budgetValid = false;
    std::string performanceTimeText;
    std::string elapsedText;
    std::string remainingTimeText;

    // "What's Left" is meaningful only while a performance runs and its energy is not used up.
    bool BudgetShown() const { return running && budgetValid; }
};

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

    // The owner of the calculator may outlive the source; null stops the synchronisation.
    void SetSyncSource(const IPeriodSyncSource* syncSource);

    void Reset(std::uint32_t performanceTime, double targetLeq, bool restartWhenFinished,
               double threshold, bool useThreshold);
    void Reset(const RemainingLeqSettings& settings);
    // Reset with the settings in force: a new performance starts.
    void Restart();
    RemainingLeqSettings Settings() const;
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
    RemainingLeqValues Values() const;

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
