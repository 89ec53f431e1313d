/*
 * Computes the A and C weighting curves from the squared frequency and uses their ratio to 1 kHz
 * to take the weighting off a measured level.
 */
#include "device/GWeighting.h"

#include <cmath>

namespace quorvant {
namespace {

constexpr double kF1 = 20.598997;
constexpr double kF2 = 107.65265;
constexpr double kF3 = 737.86223;
constexpr double kF4 = 12194.217;

// Not interchangeable with GWeighting's codes: A is 1 here and 0 there, while C is 2 in both.
constexpr int kDeviceA = 1;
constexpr int kDeviceC = 2;

double CMagnitude(double f2)
{
    return kF4 * kF4 * f2 / ((f2 + kF1 * kF1) * (f2 + kF4 * kF4));
}

double AMagnitude(double f2)
{
    return CMagnitude(f2) * f2 / (std::sqrt(f2 + kF2 * kF2) * std::sqrt(f2 + kF3 * kF3));
}

}  // namespace

double GWeighting::Magnitude(int weighting, double frequencyHz)
{
    const double f2 = frequencyHz * frequencyHz;
    switch (weighting) {
        case kA:
            return AMagnitude(f2);
        case kC:
            return CMagnitude(f2);
        default:
            return 1.0;
    }
}

double GWeighting::RelativeDb(int weighting, double frequencyHz)
{
    return 20.0 * std::log10(Magnitude(weighting, frequencyHz) / Magnitude(weighting, 1000.0));
}

// For example, A weighting is about -19.1 dB at 100 Hz, so a reading of 60 dB gives 60 + 19.1 =
// 79.1 dB.
double WeightingCorrection(double level, double frequencyHz, int deviceWeighting)
{
    switch (deviceWeighting) {
        case kDeviceA:
            return level - GWeighting::RelativeDb(GWeighting::kA, frequencyHz);
        case kDeviceC:
            return level - GWeighting::RelativeDb(GWeighting::kC, frequencyHz);
        default:
            return level;
    }
}

}  // namespace quorvant
