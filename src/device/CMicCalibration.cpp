#include "device/CMicCalibration.h"

#include <algorithm>
#include <cmath>

#include "device/CNorvexKestrel.h"
#include "device/GWeighting.h"
#include "device/LevelReading.h"

namespace quorvant {
namespace {

// The limits of the exponential as the stored factor takes it: e^30 and 1e-38.
constexpr double kLargestExponent = 30.0;
constexpr double kLargestFactor = 1.0686474e13;
constexpr double kSmallestExponent = -87.4982335338;
constexpr double kSmallestFactor = 1e-38;

}  // namespace

const char* CalibrationMessage(CalibrationOutcome outcome)
{
    switch (outcome) {
        case CalibrationOutcome::FieldCalibrationUnreadable:
            return kCalibrationFieldUnreadable;
        case CalibrationOutcome::Overloaded:
            return kCalibrationOverloaded;
        case CalibrationOutcome::OutOfRange:
            return kCalibrationOutOfRange;
        case CalibrationOutcome::Calibrated:
            break;
    }
    return "";
}

double CMicCalibration::SensitivityFactor(double meanDb, double levelDb)
{
    const double exponent = (meanDb - levelDb) * 0.05 * std::log(10.0);
    if (exponent == 0.0) {
        return 1.0;
    }
    if (exponent > kLargestExponent) {
        return kLargestFactor;
    }
    if (exponent < kSmallestExponent) {
        return kSmallestFactor;
    }
    return std::exp(exponent);
}

double CMicCalibration::FactorDistanceDb(double a, double b)
{
    return 20.0 * std::log10(std::max(a, b) / std::min(a, b));
}

CalibrationResult CMicCalibration::Measure(CNorvexKestrel& device, const CalibratorTone& tone,
                                           bool deviceMode, const Wait& wait,
                                           const Progress& progress)
{
    CalibrationResult result;
    if (deviceMode && !device.ReadFieldCalibrationValue(result.previousOffsetDb)) {
        result.outcome = CalibrationOutcome::FieldCalibrationUnreadable;
        return result;
    }
    const int weighting = device.ReadWeighting(false);
    LevelReading reading;
    double sum = 0.0;
    for (int taken = 0; taken < kReadings; ++taken) {
        wait(kReadingIntervalMs);
        // A reading that fails keeps the previous one: one lost packet does not spoil the run.
        device.ReadLevels(true, reading);
        sum += WeightingCorrection(reading.fast - result.previousOffsetDb, tone.frequencyHz,
                                   weighting);
        if (reading.overload) {
            result.outcome = CalibrationOutcome::Overloaded;
            return result;
        }
        if (progress) {
            progress(taken + 1);
        }
    }
    result.meanDb = sum / kReadings;
    result.factor = SensitivityFactor(result.meanDb, tone.levelDb);
    if (FactorDistanceDb(result.factor, 1.0) > kMaxDeviationDb) {
        result.outcome = CalibrationOutcome::OutOfRange;
        return result;
    }
    result.newOffsetDb = tone.levelDb - result.meanDb;
    return result;
}

}  // namespace quorvant
