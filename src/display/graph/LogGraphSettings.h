#pragma once

#include <array>

#include "leq/LogRecord.h"

namespace quorvant {

inline constexpr int kPercentileCount = 8;

// The log graph's display settings that the user picks and the program keeps between runs.
struct LogGraphSettings {
    bool showMax = true;
    bool showMin = false;
    bool showAve = false;
    bool showPeak = false;
    bool showPeriod = true;
    bool showSession = true;
    bool showRolling = false;
    bool showZoomed = true;
    // Kept and written back for older versions of the program; nothing here depends on them.
    bool listenToLogChannel = true;
    bool listenToBothChannels = false;
    bool boostPlayback20dB = false;
    int visibleTimeWhileLog = 0;  // s of the newest records shown while live; 0 = all
    std::array<bool, kPercentileCount> showPercentileN{};
    std::array<double, kPercentileCount> percentileN{99, 95, 90, 50, 25, 10, 1, 0.1};
    bool showPercentiles = false;
    std::array<bool, kBandCount> octavePeriod{};  // index 1..10: 31.5 Hz .. 16 kHz
    std::array<bool, kBandCount> octaveSession{};
    int scaleTop = -1;    // dB, -1 = automatic
    int scaleRange = -1;  // dB, -1 = automatic
};

}  // namespace quorvant
