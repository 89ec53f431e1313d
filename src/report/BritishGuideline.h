#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

// Warning levels the British guidelines set.
inline constexpr double kBritishMaxLCpeak = 140.0;  // dBC
inline constexpr double kBritishMaxLAeq = 107.0;    // dBA

// The measurement uncertainty (dB) the British guidelines state for a microphone class:
// 1.0 for class 1, 1.5 for class 2, 0.0 for any other.
double BritishMeasurementUncertainty(int micClass);

// The period length as "15m" when it is whole minutes, else as "90s".
std::string BritishPeriodText(std::int32_t periodLength);

// Octave band labels, index 0 (16 Hz) to 10 (16 kHz): "16Hz", "31.5Hz", ..., "1kHz", "16kHz".
std::string OctaveBandLabel(int band);

}  // namespace quorvant
