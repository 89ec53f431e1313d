#pragma once

namespace quorvant {

// One poll of the device's broadband levels, in dB.
struct LevelReading {
    double fast = 0.0;
    double fastMax = 0.0;
    double slow = 0.0;
    double slowMax = 0.0;
    double leq = 0.0;
    double peak = 0.0;
    bool overload = false;
};

}  // namespace quorvant
