#pragma once

#include <array>

namespace quorvant {

// Everything the level meter shows. The paint routine takes this and nothing else, so the meter
// renders into a widget or an image alike.
struct VuMeterState {
    // Order of `bars`, as the acquisition cycle hands them over.
    enum BarIndex {
        kBarLevel1 = 0,
        kBarLevel2,
        kHold1,
        kHold2,
        kPeakHold1,
        kPeakHold2,
        kHoldRingMax1,
        kHoldRingMax2,
        kPeakHoldRingMax1,
        kPeakHoldRingMax2,
        kBarCount
    };

    double scaleTop = 120.0;
    double scaleRange = 100.0;
    double peakReference = 0.0;
    double secondReference = 0.0;
    double firstWarning = 99.0;  // Lmax warning, or the LCpeak warning under some guidelines
    double leqWarning = 105.0;
    double maxHold = 0.0;
    double lmax = 0.0;
    double level = 0.0;
    double leq = 0.0;
    bool fast = true;
    int weighting = 6;
    std::array<double, kBarCount> bars{};
    bool overload1 = false;
    bool overload2 = false;
};

}  // namespace quorvant
