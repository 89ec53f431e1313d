#pragma once

namespace quorvant {

// The A and C frequency weightings of IEC 61672-1 in their analytic form: the pole frequencies
// f1 = 20.598997 Hz, f2 = 107.65265 Hz, f3 = 737.86223 Hz and f4 = 12194.217 Hz. The standard's
// normalisation (A1000, C1000) is the magnitude at 1 kHz, so relative values are taken as a ratio
// to W(1000): exactly 0 dB at 1 kHz, and the standard's table within its 0.1 dB rounding.
class GWeighting {
public:
    // Program weighting codes: 0 A, 2 C; every other code is flat (Z and the rest).
    static constexpr int kA = 0;
    static constexpr int kC = 2;

    // The unnormalised magnitude W(f) of the weighting; 1 for a flat weighting.
    static double Magnitude(int weighting, double frequencyHz);
    // 20 log10(W(f) / W(1000)): what the weighting adds to a tone at `frequencyHz`, in dB.
    static double RelativeDb(int weighting, double frequencyHz);
};

// A level read through the device's weighting (device codes: 1 A, 2 C, 3 Z) brought back to the
// level of the tone itself: for A and C the weighting's response at `frequencyHz` relative to
// 1 kHz is taken off again; any other code returns the level unchanged.
double WeightingCorrection(double level, double frequencyHz, int deviceWeighting);

}  // namespace quorvant
