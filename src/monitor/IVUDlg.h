#pragma once

namespace quorvant {

// The ten bar values of the level meter, in the order the meter takes them.
struct MeterBars {
    double bar[2] = {0.0, 0.0};
    double hold[2] = {0.0, 0.0};
    double peakHold[2] = {0.0, 0.0};
    double holdRingMax[2] = {0.0, 0.0};
    double peakHoldRingMax[2] = {0.0, 0.0};
    bool overload[2] = {false, false};
};

// The level meter bar as the acquisition cycle feeds it.
class IVUDlg {
public:
    virtual ~IVUDlg() = default;
    virtual void SetLevels(double maxHold, double lmax, double level, double leq, bool fast,
                           int weighting) = 0;
    virtual void SetBars(const MeterBars& bars) = 0;
    virtual void RequestRedraw() = 0;
};

}  // namespace quorvant
