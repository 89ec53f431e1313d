/*
 * Runs a field calibration from the command line. RunCalibrate parses the arguments, opens the
 * device, lets CMicCalibration measure the calibrator's tone, prints the result and, unless it is
 * a dry run, writes the new offset back. Each way out gives its own exit status, and once Open has
 * succeeded each return closes the device first. Results go to `out`; reasons and warnings go to
 * `err`.
 */
#include "cli/CalibrateCommand.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "cli/ArgumentParsing.h"
#include "cli/DeviceOption.h"
#include "cli/UsageError.h"
#include "device/CMicCalibration.h"
#include "device/CNorvexKestrel.h"
#include "device/DeviceLinkSettings.h"

namespace quorvant::cli {
namespace {

// The ranges the calibration dialog offers.
constexpr double kLowestLevel = 0.0;
constexpr double kHighestLevel = 182.0;
constexpr double kLowestFrequency = 20.0;
constexpr double kHighestFrequency = 10000.0;

// The last return handles --frequency without testing the name: takesValue in
// ParseCalibrateOptions lists four names and the other three are dealt with above. A fifth value
// option needs its own branch here, or it would be read as a frequency.
bool ParseValue(const std::string& name, const std::string& value, CalibrateOptions& options)
{
    if (name == "--device") {
        return ParseDeviceOption(value, options.address, options.port);
    }
    if (name == "--community") {
        options.community = value;
        return !value.empty();
    }
    if (name == "--level") {
        // Both ends of the range are allowed, so 0 and 182 pass and 182.1 is refused. A NaN fails
        // the comparisons and is refused too.
        return ParseNumber(value, options.levelDb) && options.levelDb >= kLowestLevel &&
               options.levelDb <= kHighestLevel;
    }
    return ParseNumber(value, options.frequencyHz) && options.frequencyHz >= kLowestFrequency &&
           options.frequencyHz <= kHighestFrequency;
}

// `format` must take exactly one double. Text beyond 63 characters is cut off, not overrun.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// There is no default, so a compiler that checks enum switches can point here when an outcome is
// added; without a case it would exit with kCalibrateOk.
int ExitStatusOf(CalibrationOutcome outcome)
{
    switch (outcome) {
        case CalibrationOutcome::Overloaded:
            return kCalibrateOverloaded;
        case CalibrationOutcome::OutOfRange:
            return kCalibrateOutOfRange;
        case CalibrationOutcome::FieldCalibrationUnreadable:
        case CalibrationOutcome::DeviceStoppedAnswering:
            return kCalibrateNoDevice;
        case CalibrationOutcome::Calibrated:
            break;
    }
    return kCalibrateOk;
}

}  // namespace

bool ParseCalibrateOptions(const std::vector<std::string>& arguments, CalibrateOptions& options,
                           std::string& error)
{
    const auto flag = [&options](const std::string& name) {
        if (name != "--dry-run") {
            return false;
        }
        options.dryRun = true;
        return true;
    };
    const auto takesValue = [](const std::string& name) {
        return name == "--device" || name == "--community" || name == "--level" ||
               name == "--frequency";
    };
    const auto value = [&options](const std::string& name, const std::string& text) {
        return ParseValue(name, text, options);
    };
    const NamedOptionGrammar grammar{flag, takesValue, value};
    std::vector<std::string> given;
    if (!ParseNamedOptions(arguments, grammar, given, error)) {
        return false;
    }
    // The names given are checked, not the values: a level of 0.0 is both the default and a valid
    // level, so the value can't tell whether --level was there.
    if (!WasGiven(given, "--device") || !WasGiven(given, "--level")) {
        error = "--device and --level are required";
        return false;
    }
    return true;
}

int RunCalibrate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    CalibrateOptions options;
    std::string error;
    if (!ParseCalibrateOptions(arguments, options, error)) {
        PrintUsageError(err, "calibrate", error);
        return kCalibrateUsage;
    }
    CNorvexKestrel device({options.community, options.port});
    // Set before Open so that errors reported while connecting reach `err` as well.
    device.SetErrorReporter([&err](const std::string& text) { err << text << "\n"; });
    if (!device.Open(options.address, kDeviceTimeoutMs, kDeviceRetries, false)) {
        err << kCalibrationNoConnection << "\n";
        return kCalibrateNoDevice;
    }
    const CalibratorTone tone{options.frequencyHz, options.levelDb};
    const CalibrationResult result = CMicCalibration::Measure(device, tone, true, [](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    // Without a calibration there is no offset to print or write, so `out` stays empty and the
    // outcome picks the exit status.
    if (result.outcome != CalibrationOutcome::Calibrated) {
        err << CalibrationMessage(result.outcome) << "\n";
        device.Close();
        return ExitStatusOf(result.outcome);
    }
    out << "mean " << Format("%.2f", result.meanDb) << " dB\n"
        << "offset " << Format("%.1f", result.newOffsetDb) << " dB (was "
        << Format("%.1f", result.previousOffsetDb) << " dB)\n"
        << "factor " << Format("%.4f", result.factor) << "\n";
    // The measurement has run in full by now; a dry run only leaves before WriteOffset.
    if (options.dryRun) {
        out << "dry run: the offset was not written\n";
        device.Close();
        return kCalibrateOk;
    }
    const OffsetWrite write = CMicCalibration::WriteOffset(device, result.newOffsetDb);
    device.Close();
    const std::string note = OffsetWriteMessage(write);
    if (!note.empty()) {
        err << note << "\n";
    }
    // The note and the status are independent: a note may be printed even when the offset held,
    // and only `held` decides between success and kCalibrateWriteFailed.
    if (!write.held) {
        return kCalibrateWriteFailed;
    }
    out << "offset written\n";
    return kCalibrateOk;
}

}  // namespace quorvant::cli
