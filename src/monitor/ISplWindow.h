#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

// Everything the SPL window shows of one reading; dB values carry the display corrections.
struct SplValues {
    double leq = 0.0;
    double periodLeq = -200.0;
    double rollingLeq = -200.0;
    double lmaxSinceReset = 0.0;
    double lmax = 0.0;
    double lmin = 0.0;
    double level = 0.0;
    double peakNow = 0.0;
    double peakMax = 0.0;
    int weighting = 0;
    int peakWeighting = 2;  // C
    double logInterval = 10.0;
    std::string elapsedText;
    bool overload = false;
    bool fast = true;
    std::uint32_t exceedancesInHistory = 0;
    std::uint32_t historySeconds = 0;
    std::uint32_t exceedanceTotal = 0;
};

// The large-digit SPL window as the acquisition cycle feeds it.
class ISplWindow {
public:
    virtual ~ISplWindow() = default;
    virtual void UpdateValues(const SplValues& values) = 0;
    virtual void SetDeviceIdentity(const std::string& name, const std::string& serial) = 0;
    // "Open SPL Window at Startup": asked once, when reading first starts.
    virtual void ShowAtStartup() {}
};

}  // namespace quorvant
