#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace quorvant::cli {

// quorvant-cli calibrate --device HOST[:PORT] [--community WORD] --level DB [--frequency HZ]
//   [--dry-run]
struct CalibrateOptions {
    std::uint32_t address = 0;  // IPv4, most significant byte first
    std::uint16_t port = 161;
    std::string community = "private";
    double levelDb = 0.0;
    double frequencyHz = 1000.0;
    bool dryRun = false;
};

inline constexpr int kCalibrateOk = 0;
inline constexpr int kCalibrateUsage = 1;
inline constexpr int kCalibrateNoDevice = 3;
inline constexpr int kCalibrateWriteFailed = 4;
inline constexpr int kCalibrateOutOfRange = 7;
inline constexpr int kCalibrateOverloaded = 8;

// False with a one-line reason in `error`.
bool ParseCalibrateOptions(const std::vector<std::string>& arguments, CalibrateOptions& options,
                           std::string& error);

// A field calibration without a window, for unattended stations: measures the calibrator's tone,
// prints the mean, the new offset and the factor, and writes the offset to the device unless it
// is a dry run. No settings and no microphone database are read or written.
int RunCalibrate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace quorvant::cli
