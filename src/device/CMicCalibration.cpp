/*
 * Turns a run of fast-level readings into a sensitivity factor and a new offset, and words the
 * outcomes for the user. Measure only reads from the device; a caller that keeps its result passes
 * newOffsetDb to WriteOffset, whose answer OffsetWriteMessage puts into words. The device must be
 * open beforehand. Nothing is kept between calls, so all state travels in the result structs.
 */
#include "device/CMicCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "device/CNorvexKestrel.h"
#include "device/GWeighting.h"
#include "device/KestrelDecoding.h"
#include "device/LevelReading.h"

namespace quorvant {
namespace {

// The limits of the exponential as the stored factor takes it: e^30 and 1e-38.
constexpr double kLargestExponent = 30.0;
// Each factor is the exponential at the exponent beside it, so the clamped curve has no jump;
// change them in pairs.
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
        case CalibrationOutcome::DeviceStoppedAnswering:
            return kCalibrationDeviceStopped;
        case CalibrationOutcome::Calibrated:
            break;
    }
    return "";
}

std::string OffsetWriteMessage(const OffsetWrite& write)
{
    char held[64];
    std::snprintf(held, sizeof held, "%.1f dB", write.heldDb);
    // Tested before `held`, which is also true after a confirmed write.
    if (write.answered) {
        return "";
    }
    if (write.held) {
        return std::string("The device did not confirm the new offset, but holds it: ") + held +
               ".";
    }
    if (write.readBack) {
        return std::string(kCalibrationWriteFailed) + "\nThe device holds " + held + ".";
    }
    return std::string(kCalibrationWriteFailed) +
           "\nWhat the device holds now could not be read back.";
}

OffsetWrite CMicCalibration::WriteOffset(CNorvexKestrel& device, double offsetDb)
{
    OffsetWrite write;
    if (device.WriteFieldCalibrationValue(offsetDb)) {
        write.answered = write.held = true;
        write.heldDb = offsetDb;
        return write;
    }
    write.readBack = device.ReadFieldCalibrationValue(write.heldDb);
    // Both offsets are compared as the device codes them, so digits lost in that coding do not
    // make a write that was carried out look failed.
    write.held = write.readBack &&
                 FieldCalibrationToDevice(write.heldDb) == FieldCalibrationToDevice(offsetDb);
    return write;
}

double CMicCalibration::SensitivityFactor(double meanDb, double levelDb)
{
    // 0.05 * ln 10 turns decibels into a natural exponent: a mean of 100 dB against a tone of 94
    // dB gives 0.691, a factor of about 1.995.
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
    // Both factors must be above zero, which the lower limit in SensitivityFactor ensures; 2 and
    // 0.5 give 12.04 dB in either order.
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
    double sum = 0.0;
    for (int taken = 0; taken < kReadings; ++taken) {
        wait(kReadingIntervalMs);
        LevelReading reading;
        if (!device.ReadLevels(true, reading)) {
            // Counts the losses with this one: at taken = 7 with 5 used, 8 - 5 = 3 ends the run.
            // At least six readings therefore reach the division below.
            if (taken + 1 - result.readingsUsed > kMaxLostReadings) {
                result.outcome = CalibrationOutcome::DeviceStoppedAnswering;
                return result;
            }
        } else if (reading.overload) {
            result.outcome = CalibrationOutcome::Overloaded;
            return result;
        } else {
            sum += WeightingCorrection(reading.fast - result.previousOffsetDb, tone.frequencyHz,
                                       weighting);
            ++result.readingsUsed;
        }
        if (progress) {
            progress(taken + 1);
        }
    }
    result.meanDb = sum / result.readingsUsed;
    result.factor = SensitivityFactor(result.meanDb, tone.levelDb);
    if (FactorDistanceDb(result.factor, 1.0) > kMaxDeviationDb) {
        result.outcome = CalibrationOutcome::OutOfRange;
        return result;
    }
    // Replaces the previous offset rather than adding to it, since that was taken off each
    // reading: 94 - 93.6 gives 0.4 dB.
    result.newOffsetDb = tone.levelDb - result.meanDb;
    return result;
}

}  // namespace quorvant
