#pragma once

#include <functional>
#include <string>

namespace quorvant {

class CNorvexKestrel;

// What the user sets before a field calibration: the calibrator's tone.
struct CalibratorTone {
    double frequencyHz = 1000.0;
    double levelDb = 94.0;
};

// How a calibration measurement ended.
enum class CalibrationOutcome {
    Calibrated,
    FieldCalibrationUnreadable,  // "Failed to read the field calibration!"
    Overloaded,                  // "The input was overloaded, please check your hardware!"
    OutOfRange,                  // "The sound level was out of range, ..."
    DeviceStoppedAnswering,      // too many of the readings did not come
};

// The texts a calibration shows, shared by the dialog and the command line.
inline constexpr const char* kCalibrationFieldUnreadable = "Failed to read the field calibration!";
inline constexpr const char* kCalibrationOverloaded =
    "The input was overloaded, please check your hardware!";
inline constexpr const char* kCalibrationOutOfRange =
    "The sound level was out of range, please check your settings and/or equipment!";
inline constexpr const char* kCalibrationWriteFailed = "Failed to set the field calibration!";
inline constexpr const char* kCalibrationDeviceStopped =
    "The device stopped answering during the calibration!";
inline constexpr const char* kCalibrationNoConnection = "Failed to connect to the Norvex device!";
inline constexpr const char* kCalibrationPlaceMicrophone =
    "Place the microphone in the calibrator, then press OK.";
inline constexpr const char* kCalibrationSensitivityChanged =
    "The new sensitivity differ more than 0.5dB, are you sure that the settings are right?";

// The message of an outcome; empty for Calibrated.
const char* CalibrationMessage(CalibrationOutcome outcome);

// What writing a new field calibration offset came to. A SET whose answer was lost may still
// have been carried out, so the device is asked what it holds before the write counts as failed.
struct OffsetWrite {
    bool answered = false;  // the device confirmed the SET
    bool held = false;      // the device holds the new offset (confirmed or read back)
    bool readBack = false;  // `heldDb` is what the device answered when asked afterwards
    double heldDb = 0.0;
};

// The lines a write leaves for the user beyond "offset written"; empty for a confirmed write.
// The first line of a failed write is kCalibrationWriteFailed.
std::string OffsetWriteMessage(const OffsetWrite& write);

struct CalibrationResult {
    CalibrationOutcome outcome = CalibrationOutcome::Calibrated;
    double previousOffsetDb = 0.0;  // the device's field calibration before
    double meanDb = 0.0;            // of the readings, the previous offset taken off
    double factor = 1.0;            // relative sensitivity, 1.0 = nominal
    double newOffsetDb = 0.0;       // what the device should apply from now on
    int readingsUsed = 0;           // the readings that came; the mean is theirs alone
};

// The measuring step of a field calibration with an acoustic calibrator: eight readings of the
// device's fast level 125 ms apart, each freed of the device's present field calibration offset
// and of its frequency weighting's response at the calibrator's frequency, averaged and compared
// with the calibrator's level. A reading that does not come is left out of the mean (a lost
// packet does not spoil the run); when more than kMaxLostReadings are lost the device is taken
// to have stopped answering. Writes nothing; the caller decides whether to keep the result.
class CMicCalibration {
public:
    static constexpr int kReadings = 8;
    static constexpr int kReadingIntervalMs = 125;
    static constexpr double kMaxDeviationDb = 12.5;
    static constexpr double kCompareToleranceDb = 0.5;
    static constexpr int kMaxLostReadings = 2;

    using Wait = std::function<void(int milliseconds)>;
    using Progress = std::function<void(int readingsTaken)>;

    // `deviceMode`: the device's own offset is read and removed; without it 0 is assumed.
    static CalibrationResult Measure(CNorvexKestrel& device, const CalibratorTone& tone,
                                     bool deviceMode, const Wait& wait,
                                     const Progress& progress = {});

    // Writes the offset; when the answer does not come, reads back what the device holds.
    static OffsetWrite WriteOffset(CNorvexKestrel& device, double offsetDb);

    // 10^((mean - level) / 20), kept within what the stored form can hold.
    static double SensitivityFactor(double meanDb, double levelDb);
    // 20 log10(larger / smaller) of two factors: how far apart they are in dB, never negative.
    static double FactorDistanceDb(double a, double b);
};

}  // namespace quorvant
