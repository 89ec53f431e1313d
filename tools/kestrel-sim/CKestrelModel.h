#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "KestrelSimOptions.h"
#include "device/OctaveBandSet.h"

namespace quorvant {

// The measuring side of the simulated device: levels that evolve in real time from a scenario,
// weighted by the device's frequency weighting and shifted by its field calibration, with the
// one- and ten-second logger records and the octave bands computed from the very levels it
// serves. Values are in tenths of a dB, as the device gives them.
class CKestrelModel {
public:
    using Clock = std::chrono::steady_clock;

    CKestrelModel(const KestrelSimOptions& options, Clock::time_point start);

    // Brings the measurement up to `now` in steps of 125 ms.
    void AdvanceTo(Clock::time_point now);

    long FastTenths() const { return Tenths(fast_.Level()); }
    long SlowTenths() const { return Tenths(slow_.Level()); }
    bool OverloadNow() const { return oneSecond_.running.overload; }
    // 10 bytes: sequence, overload, fast max, slow max, Leq, C-peak (big-endian tenths).
    std::vector<std::uint8_t> LoggerRecord(bool tenSeconds) const;
    // Ten bands, unsigned big-endian tenths (kGroupFast .. kGroupLeq).
    std::vector<std::uint8_t> BandRecord(OctaveGroup group) const;
    // Thirty third-octave bands derived from the octaves, same form.
    std::vector<std::uint8_t> ThirdOctaveRecord(OctaveGroup group) const;

    int Weighting() const { return weighting_; }
    bool SetWeighting(long code);
    // 192 clears the loggers, 224 the octave data as well.
    bool Reset(long code);
    long FieldCalibrationTenths() const { return fieldCalibrationTenths_; }
    bool SetFieldCalibration(long tenths);

private:
    static constexpr double kStepSeconds = 0.125;

    // Exponential time weighting of a squared quantity.
    struct TimeWeighted {
        double tau = 0.125;
        double energy = 1.0;
        void Step(double input)
        {
            energy += (input - energy) * (1.0 - std::exp(-kStepSeconds / tau));
        }
        double Level() const;
    };
    struct LoggerAccumulator {
        double fastMax = -200.0;
        double slowMax = -200.0;
        double energySum = 0.0;
        double seconds = 0.0;
        double peakMax = -200.0;
        bool overload = false;
        void Add(double fast, double slow, double energy, double peak, bool overloaded);
        double Leq() const;
    };
    struct Logger {
        explicit Logger(int steps) : stepsPerRecord(steps) {}
        int stepsPerRecord;
        int stepsInRecord = 0;
        std::uint8_t sequence = 0;
        LoggerAccumulator running;
        LoggerAccumulator completed;
        bool hasCompleted = false;
    };
    struct BandState {
        TimeWeighted fast{0.125};
        TimeWeighted slow{1.0};
        double fastMax = -200.0;
        double slowMax = -200.0;
        double energySum = 0.0;
        double seconds = 0.0;
    };

    static long Tenths(double level);
    void Step();
    void StepCalibrator(double t);
    // What the device shows of the calibrator's tone through `weighting` (device code).
    double CalibratorShown(int weighting) const;
    void AddToLoggers(double weighted, double peak, bool overloaded);
    bool ForcedOverload(double t) const;
    double ScenarioLevel(double t);
    std::array<double, kOctaveBandCount> BandLevels(double t);
    void CloseLoggerRecord(Logger& logger);
    void ResetBands();

    KestrelSimOptions options_;
    Clock::time_point lastStep_;
    std::uint64_t steps_ = 0;
    std::mt19937 random_;
    std::normal_distribution<double> jitter_{0.0, 1.0};
    double wander_ = 0.0;
    double nextPassBy_ = 3.0;
    int weighting_ = 1;
    long fieldCalibrationTenths_ = 0;
    TimeWeighted fast_{0.125};
    TimeWeighted slow_{1.0};
    Logger oneSecond_{8};
    Logger tenSeconds_{80};
    std::array<BandState, kOctaveBandCount> bands_{};
};

}  // namespace quorvant
