/*
 * Simulates the sound at the meter in fixed time steps and encodes the results as the device's
 * binary records. AdvanceTo turns elapsed time into steps; each one takes band levels from the
 * scenario, or a steady calibrator tone, and updates the time-weighted levels, the band statistics
 * and the two loggers. The record methods only read that state, so callers must advance the model
 * first. Sums and averages are formed in energy, and levels in dB appear only at the edges.
 */
#include "CKestrelModel.h"

#include <algorithm>
#include <cmath>

#include "device/GWeighting.h"

namespace quorvant {

namespace {

// Octave centres 31.5 Hz .. 16 kHz: A and C weighting relative to Z, in dB.
constexpr std::array<double, kOctaveBandCount> kAWeighting = {-39.4, -26.2, -16.1, -8.6, -3.2,
                                                              0.0,   1.2,   1.0,   -1.1, -6.6};
constexpr std::array<double, kOctaveBandCount> kCWeighting = {-3.0, -0.8, -0.2, 0.0,  0.0,
                                                              0.0,  -0.2, -0.8, -3.0, -8.5};

// Spectral shapes, dB relative to the scenario's level in the 1 kHz band.
constexpr std::array<double, kOctaveBandCount> kQuietShape = {10, 8, 6, 4, 2, 0, -3, -7, -12, -18};
constexpr std::array<double, kOctaveBandCount> kTrafficShape = {8, 9, 8, 5, 2, 0, -3, -6, -10, -16};
constexpr std::array<double, kOctaveBandCount> kMusicShape = {6, 10, 8, 4, 2, 0, -1, -3, -6, -10};

// A peak at or above this level in dB sets the overload flag of the logger records being filled.
constexpr double kOverloadPeak = 140.0;
constexpr double kPi = 3.14159265358979323846;

// Levels in dB cannot be added, but their energies can: two bands of 60 dB give 2,000,000, which
// LevelOf turns into 63.0 dB.
double Energy(double level)
{
    return std::pow(10.0, level / 10.0);
}

// The floor avoids the logarithm of zero. It joins up smoothly, since 1e-20 is exactly -200 dB.
double LevelOf(double energy)
{
    return energy > 1e-20 ? 10.0 * std::log10(energy) : -200.0;
}

// High byte first, negative values in two's complement: 573 becomes 02 3D and -2000 becomes F8 30.
void PutWord(std::vector<std::uint8_t>& bytes, long value)
{
    const auto word = static_cast<std::uint16_t>(value);
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
}

// Anything below 0 dB is sent as 0, including the -200 that marks a maximum just reset.
long UnsignedTenths(double level)
{
    return std::clamp(std::lround(level * 10.0), 0L, 65535L);
}

}  // namespace

double CKestrelModel::TimeWeighted::Level() const
{
    return LevelOf(energy);
}

void CKestrelModel::LoggerAccumulator::Add(double fast, double slow, double energy, double peak,
                                           bool overloaded)
{
    fastMax = std::max(fastMax, fast);
    slowMax = std::max(slowMax, slow);
    energySum += energy * kStepSeconds;
    seconds += kStepSeconds;
    peakMax = std::max(peakMax, peak);
    overload = overload || overloaded;
}

// Averages energy over time, not dB: equal times at 60 and 70 dB give 67.4, not 65. Without any
// time the result is the -200 floor.
double CKestrelModel::LoggerAccumulator::Leq() const
{
    return seconds > 0.0 ? LevelOf(energySum / seconds) : -200.0;
}

CKestrelModel::CKestrelModel(const KestrelSimOptions& options, Clock::time_point start)
    : options_(options),
      lastStep_(start),
      random_(options.seed),
      fieldCalibrationTenths_(std::lround(options.fieldOffsetDb * 10.0))
{
    // Start settled at the scenario's level rather than rising from silence.
    const std::array<double, kOctaveBandCount> levels = BandLevels(0.0);
    double weighted = 0.0;
    for (std::size_t b = 0; b < kOctaveBandCount; ++b) {
        weighted += Energy(levels[b] + kAWeighting[b]);
        bands_[b].fast.energy = bands_[b].slow.energy = Energy(levels[b]);
    }
    fast_.energy = slow_.energy = weighted;
    // Taken at once so that the loggers and bands already hold one step before the first request.
    Step();
}

// Only whole steps are run and the remainder is kept: after 2.5 steps' worth of time two are
// taken, and the half counts towards the next call.
void CKestrelModel::AdvanceTo(Clock::time_point now)
{
    const auto step =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kStepSeconds));
    // After a long stall, catch up at most a minute: the past is not worth simulating.
    if (now - lastStep_ > std::chrono::minutes(1)) {
        // The skipped time is not added to steps_, so the scenario's own clock resumes where it
        // stopped.
        lastStep_ = now - std::chrono::minutes(1);
    }
    while (now - lastStep_ >= step) {
        lastStep_ += step;
        Step();
    }
}

// Moves the random walk and the pass-by schedule on, so it must be called once per step and not
// merely to look at the level.
double CKestrelModel::ScenarioLevel(double t)
{
    wander_ = std::clamp(wander_ + 0.15 * jitter_(random_), -3.0, 3.0);
    switch (options_.scenario) {
        case SimScenario::Quiet:
            return 32.0 + wander_;
        case SimScenario::Street: {
            // A pass-by takes 6 s and is loudest, 18 dB up, after 3 s. One that starts at 10 s
            // peaks at 13 s, and the next is set at 16 s to begin between 18 and 28 s.
            if (t >= nextPassBy_ + 6.0) {
                nextPassBy_ = t + 2.0 + std::uniform_real_distribution<double>(0.0, 10.0)(random_);
            }
            const double sincePass = t - nextPassBy_;
            const double passBy =
                sincePass >= 0.0 ? 18.0 * std::exp(-std::pow(sincePass - 3.0, 2)) : 0.0;
            return 52.0 + wander_ + passBy;
        }
        case SimScenario::Concert:
            return 92.0 + wander_ + 4.0 * std::sin(2.0 * kPi * 2.0 * t) +
                   3.0 * std::sin(2.0 * kPi * t / 45.0);
        case SimScenario::Steps:
            // A staircase from 40 to 90 dB in 10 s stages, repeating every minute: t = 25 gives
            // 60. The random walk is left out to keep the levels exact.
            return 40.0 + 10.0 * std::fmod(std::floor(t / 10.0), 6.0);
    }
    return 40.0;
}

std::array<double, kOctaveBandCount> CKestrelModel::BandLevels(double t)
{
    const std::array<double, kOctaveBandCount>& shape =
        options_.scenario == SimScenario::Concert  ? kMusicShape
        : options_.scenario == SimScenario::Street ? kTrafficShape
                                                   : kQuietShape;
    const double level = ScenarioLevel(t);
    const double spread = options_.scenario == SimScenario::Steps ? 0.0 : 1.0;
    std::array<double, kOctaveBandCount> levels{};
    for (std::size_t b = 0; b < kOctaveBandCount; ++b) {
        // The field calibration enters here, so a new offset affects later steps but not the
        // maxima and sums already collected.
        levels[b] = level + shape[b] + spread * jitter_(random_) + fieldCalibrationTenths_ / 10.0;
    }
    return levels;
}

void CKestrelModel::Step()
{
    const double t = static_cast<double>(steps_++) * kStepSeconds;
    // The calibrator replaces the scenario completely; the octave band states are not updated in
    // this mode.
    if (options_.calibratorLevel >= 0.0) {
        StepCalibrator(t);
        return;
    }
    const std::array<double, kOctaveBandCount> levels = BandLevels(t);
    const auto& weights = weighting_ == 1 ? kAWeighting : kCWeighting;
    double weighted = 0.0;
    double cWeighted = 0.0;
    for (std::size_t b = 0; b < kOctaveBandCount; ++b) {
        // Code 3 applies no weighting. For it, weights refers to the C curve, which is why the
        // code is tested again here.
        weighted += Energy(levels[b] + (weighting_ == 3 ? 0.0 : weights[b]));
        cWeighted += Energy(levels[b] + kCWeighting[b]);
        BandState& band = bands_[b];
        band.fast.Step(Energy(levels[b]));
        band.slow.Step(Energy(levels[b]));
        band.fastMax = std::max(band.fastMax, band.fast.Level());
        band.slowMax = std::max(band.slowMax, band.slow.Level());
        band.energySum += Energy(levels[b]) * kStepSeconds;
        band.seconds += kStepSeconds;
    }
    fast_.Step(weighted);
    slow_.Step(weighted);
    const double crest = std::uniform_real_distribution<double>(6.0, 12.0)(random_);
    // The peak comes from the C-weighted level, whichever weighting is selected.
    const double peak = LevelOf(cWeighted) + crest;
    AddToLoggers(weighted, peak, ForcedOverload(t) || peak >= kOverloadPeak);
}

// True for the one step that crosses a multiple of the interval: with 30 s, the first step at or
// past 30, then at 60. The test for t > 0 keeps the very first step from counting as a crossing.
bool CKestrelModel::ForcedOverload(double t) const
{
    const double every = options_.overloadEverySeconds;
    return every > 0.0 && std::floor(t / every) != std::floor((t - kStepSeconds) / every) &&
           t > 0.0;
}

// Reads fast_ and slow_, so they must have been updated for this step before the call.
void CKestrelModel::AddToLoggers(double weighted, double peak, bool overloaded)
{
    for (Logger* logger : {&oneSecond_, &tenSeconds_}) {
        logger->running.Add(fast_.Level(), slow_.Level(), weighted, peak, overloaded);
        if (++logger->stepsInRecord == logger->stepsPerRecord) {
            CloseLoggerRecord(*logger);
        }
    }
}

// With a 94.0 dB calibrator and a microphone error of -0.5 dB this shows 93.5 before weighting; a
// field calibration of 5 tenths brings it back to 94.0.
double CKestrelModel::CalibratorShown(int weighting) const
{
    // Device codes 1 A, 2 C, 3 Z onto the weighting curves.
    const int curve = weighting == 1 ? GWeighting::kA : weighting == 2 ? GWeighting::kC : -1;
    return options_.calibratorLevel + options_.micErrorDb +
           GWeighting::RelativeDb(curve, options_.calibratorHz) + fieldCalibrationTenths_ / 10.0;
}

void CKestrelModel::StepCalibrator(double t)
{
    // A steady sine: every time weighting shows the same level, its peak lies 3 dB above.
    const double weighted = Energy(CalibratorShown(weighting_));
    fast_.energy = slow_.energy = weighted;
    const double peak = CalibratorShown(2) + 3.0;
    AddToLoggers(weighted, peak, ForcedOverload(t) || peak >= kOverloadPeak);
}

void CKestrelModel::CloseLoggerRecord(Logger& logger)
{
    logger.completed = logger.running;
    logger.hasCompleted = true;
    logger.running = LoggerAccumulator{};
    logger.stepsInRecord = 0;
    // Tells a client that a new record is ready. It takes one byte in the record, so 255 is
    // followed by 0.
    ++logger.sequence;
}

// Ten bytes: sequence, overload flag, then fast maximum, slow maximum, Leq and peak as signed
// words in tenths of a dB.
std::vector<std::uint8_t> CKestrelModel::LoggerRecord(bool tenSeconds) const
{
    // The record of the last finished interval; until one has finished, the one filling.
    const Logger& logger = tenSeconds ? tenSeconds_ : oneSecond_;
    const LoggerAccumulator& record = logger.hasCompleted ? logger.completed : logger.running;
    std::vector<std::uint8_t> bytes = {logger.sequence,
                                       record.overload ? std::uint8_t{1} : std::uint8_t{0}};
    PutWord(bytes, Tenths(record.fastMax));
    PutWord(bytes, Tenths(record.slowMax));
    PutWord(bytes, Tenths(record.Leq()));
    PutWord(bytes, Tenths(record.peakMax));
    return bytes;
}

// One unsigned word per octave band, lowest band first, in tenths of a dB.
std::vector<std::uint8_t> CKestrelModel::BandRecord(OctaveGroup group) const
{
    std::vector<std::uint8_t> bytes;
    for (const BandState& band : bands_) {
        double level = 0.0;
        switch (group) {
            case kGroupFast:
                level = band.fast.Level();
                break;
            case kGroupFastMax:
                level = band.fastMax;
                break;
            case kGroupSlow:
                level = band.slow.Level();
                break;
            case kGroupSlowMax:
                level = band.slowMax;
                break;
            case kGroupLeq:
                level = band.seconds > 0.0 ? LevelOf(band.energySum / band.seconds) : 0.0;
                break;
        }
        PutWord(bytes, UnsignedTenths(level));
    }
    return bytes;
}

std::vector<std::uint8_t> CKestrelModel::ThirdOctaveRecord(OctaveGroup group) const
{
    const std::vector<std::uint8_t> octaves = BandRecord(group);
    std::vector<std::uint8_t> bytes;
    for (std::size_t b = 0; b < kOctaveBandCount; ++b) {
        const long octave = octaves[2 * b] << 8 | octaves[2 * b + 1];
        // An octave's energy split evenly over its three thirds: 4.8 dB less each.
        for (int third = 0; third < 3; ++third) {
            // An octave at 57.3 dB gives three thirds of 52.5; the lower limit keeps octaves under
            // 4.8 dB from going negative.
            PutWord(bytes, std::max(0L, octave - 48));
        }
    }
    return bytes;
}

// An invalid code changes nothing. A valid one counts from the next step, and the fast and slow
// levels then settle towards the new value.
bool CKestrelModel::SetWeighting(long code)
{
    if (code < 1 || code > 3) {
        return false;
    }
    weighting_ = static_cast<int>(code);
    return true;
}

// Both codes restart the loggers, and 224 also clears the band maxima and averages. The sequence
// number and the current fast and slow levels stay.
bool CKestrelModel::Reset(long code)
{
    if (code != 192 && code != 224) {
        return false;
    }
    for (Logger* logger : {&oneSecond_, &tenSeconds_}) {
        logger->running = LoggerAccumulator{};
        // Makes LoggerRecord serve the record being filled, so no values from before the reset are
        // seen again.
        logger->hasCompleted = false;
        logger->stepsInRecord = 0;
    }
    if (code == 224) {
        ResetBands();
    }
    return true;
}

void CKestrelModel::ResetBands()
{
    for (BandState& band : bands_) {
        band.fastMax = band.slowMax = -200.0;
        band.energySum = band.seconds = 0.0;
    }
}

bool CKestrelModel::SetFieldCalibration(long tenths)
{
    // The device accepts offsets within +-12.5 dB.
    if (tenths < -125 || tenths > 125) {
        return false;
    }
    fieldCalibrationTenths_ = tenths;
    return true;
}

// Limits the result to a signed 16-bit word; the -200 dB floor becomes -2000 and fits.
long CKestrelModel::Tenths(double level)
{
    return std::clamp(std::lround(level * 10.0), -32768L, 32767L);
}

}  // namespace quorvant
