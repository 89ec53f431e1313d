#pragma once

#include <cstdint>

namespace quorvant {

// The rules of the Swedish public-event guideline that turn a description of the event and of
// the measurement set-up into corrections, a measurement uncertainty (MO) and level limits.
// The settings dialog shows these and the text export and printed report state them.

// Arrangement types: 0 moving audience indoors, 1 moving audience outdoors, 2 seated audience
// indoors, 3 seated audience outdoors.
bool IsMovingAudience(std::int32_t arrangementType);
bool IsOutdoors(std::int32_t arrangementType);

// K1 of the microphone-type list items 0..2: stand 0 dB, body-worn one direction -2.5 dB,
// body-worn all directions -1 dB.
double SpInfoK1(int microphoneItem);
// The list item showing a stored K1 (item 0 when none matches).
int SpInfoK1Item(double k1);

// K3, the correction for where people stay: 0 unless the audience moves and the level at the
// first position exceeds the second by d >= 2 dB; then -1.0 (d <= 4), -1.5 (<= 6), -2.0 (<= 9),
// -2.5 (<= 20), -3.0 beyond.
double SpInfoK3(std::int32_t arrangementType, double levelPosition1, double levelPosition2);
// K5: the reference level minus the measured level.
double SpInfoK5(double referenceLevel, double measuredLevel);
// A moving audience with K5 above 5 dB gets a warning.
bool SpInfoK5Warning(std::int32_t arrangementType, double referenceLevel, double measuredLevel);

struct SpInfoCorrections {
    double lafCorrection = 0.0;   // K1 + K5
    double laeqCorrection = 0.0;  // K1 + K5 + K3
};
SpInfoCorrections SpInfoCorrectionsFor(std::int32_t arrangementType, double k1,
                                       double k3LevelPosition1, double k3LevelPosition2,
                                       double referenceLevel, double measuredLevel);

// Sigma 1 of the microphone-placement list items 0..2; class 1 microphones are more precise.
double SpInfoSigma1(bool class1Microphone, int placementItem);
// The list item showing a stored Sigma 1.
int SpInfoSigma1Item(double sigma1);

// MO = 2 * sqrt(sigma3 / q + sigma1^2 + sigma2), q = 10 outdoors, 5 indoors; sigma3 is
// |reference level - measured level|.
double SpInfoMeasurementUncertainty(double sigma1, double sigma2, double sigma3, bool outdoors);

// Level limits by audience age class: 0 adults (LAeq 100, LAF 115), 1 with children (97, 110),
// 2 small children (90, 110). An unknown class gets the strictest limits.
struct SpInfoLimits {
    double laeq = 0.0;
    double laf = 0.0;
};
SpInfoLimits SpInfoLimitsFor(int ageClass);
// The limits less the measurement uncertainty: what the dialog shows and stores as warning
// levels.
SpInfoLimits SpInfoWarningLevels(int ageClass, double measurementUncertainty);

}  // namespace quorvant
