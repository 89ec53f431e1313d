#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device/LevelReading.h"
#include "device/OctaveBandSet.h"
#include "monitor/CSlidingRing.h"

namespace quorvant {

struct SettingsRecord;

// Flags one reading per entry when the level first rises above the Lmax warning level.
struct ExceedanceHistory {
    CSlidingRing<std::uint8_t> ring;
    bool latch = false;
    std::uint32_t total = 0;

    void Record(double level, double warningLevel);
    std::uint32_t CountInRing() const;
    void Clear();
};

// The live measurement state of the cycle. Only channel slot 0 is ever measured; the second
// slot of the displays stays 0.
struct MeasurementState {
    std::uint32_t elapsedMs = 0;
    std::uint32_t lastClock = 0;
    std::uint32_t weightingCheckMs = 0;
    std::uint32_t intervalSeconds = 10;
    std::uint32_t nextBoundary = 10;
    std::uint32_t lastBoundary = 0;
    bool boundaryMisaligned = false;
    std::uint32_t intervalCount = 0;
    double sessionLeq = 0.0;  // raw, without correction
    // Seconds the closed intervals cover since the clock started: the elapsed time less the
    // gaps in which no reading came. The session Leq is an average over this time.
    std::uint32_t measuredSeconds = 0;
    std::uint32_t readingsInInterval = 0;  // valid readings since the last interval closed
    LevelReading lastReading;

    double currentFast = 0.0;
    double currentSlow = 0.0;
    double currentPeak = 0.0;
    bool currentOverload = false;
    double peakMax = 0.0;
    double fastMaxRun = 0.0;
    double slowMaxRun = 0.0;

    CSlidingRing<double> intervalFast;
    CSlidingRing<double> intervalSlow;
    CSlidingRing<double> intervalPeak;
    CSlidingRing<double> lmaxFast;
    CSlidingRing<double> lmaxSlow;
    CSlidingRing<OctaveBandSet> octaveRing;
    std::array<double, kOctaveBandCount> bandLeq{};

    bool overloadSeen = false;
    ExceedanceHistory exceedance;
    std::string elapsedText = "00s";

    std::uint32_t ElapsedSeconds() const { return elapsedMs / 1000; }
    // Sizes every window for the settings' reading rate, interval, Lmax time and history length.
    void SizeWindows(const SettingsRecord& settings);
    // Clears the windows, maxima, sums, session Leq, interval count and exceedance history.
    void Clear();
};

}  // namespace quorvant
