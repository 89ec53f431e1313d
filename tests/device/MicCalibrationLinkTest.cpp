// The calibration's measuring step against the simulator's calibrator tone.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "SimProcess.h"
#include "device/CMicCalibration.h"
#include "device/CNorvexKestrel.h"

namespace quorvant {
namespace {

using test::kLoopback;
using test::kTestCommunity;

// Runs a real simulator process and a client connected to it over loopback. A test calls
// StartDevice before anything else, since Measure and DeviceOffset use the client it creates.
class CalibrationLink : public ::testing::Test {
protected:
    // `timeoutMs`: short where readings are meant to be lost.
    void StartDevice(const std::vector<std::string>& args, int timeoutMs = kDeviceTimeoutMs)
    {
        // The simulator has to be up first: its port is chosen in Start and read for the client
        // afterwards. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(sim_.Start(args));
        device_ = std::make_unique<CNorvexKestrel>(DeviceLinkSettings{kTestCommunity, sim_.Port()});
        ASSERT_TRUE(device_->Open(kLoopback, timeoutMs, kDeviceRetries, true));
    }
    // `beforeReading(n)` runs just before the n-th reading (from 1) is asked for.
    CalibrationResult Measure(double hz, double level, int* readings = nullptr,
                              const std::function<void(int)>& beforeReading = {})
    {
        // Counts the waits, each of which comes before one reading. The hook runs after the sleep,
        // so pausing the simulator there hits the reading that follows and not the one before.
        int asked = 0;
        return CMicCalibration::Measure(
            *device_, {hz, level}, true,
            [&](int ms) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                if (beforeReading) {
                    beforeReading(++asked);
                }
            },
            [readings](int taken) {
                if (readings != nullptr) {
                    *readings = taken;
                }
            });
    }
    double DeviceOffset()
    {
        // A value no device offset can have, so a failed read can't pass for a real offset in the
        // caller's comparison.
        double offset = -99.0;
        EXPECT_TRUE(device_->ReadFieldCalibrationValue(offset));
        return offset;
    }

    // Declared before device_ and therefore destroyed after it: the client goes away while the
    // simulator still runs.
    test::SimProcess sim_;
    std::unique_ptr<CNorvexKestrel> device_;
};

TEST_F(CalibrationLink, WorkedExampleGivesOffsetAndFactor)
{
    // Calibrator 94.0 dB at 1 kHz, microphone 0.8 dB low, offset 0.4 dB: the device shows 93.6.
    StartDevice({"--calibrator", "94@1000", "--mic-error", "-0.8", "--field-offset", "0.4"});
    LevelReading reading;
    ASSERT_TRUE(device_->ReadLevels(true, reading));
    EXPECT_DOUBLE_EQ(reading.fast, 93.6);
    int readings = 0;
    const CalibrationResult result = Measure(1000.0, 94.0, &readings);
    ASSERT_EQ(result.outcome, CalibrationOutcome::Calibrated);
    EXPECT_EQ(readings, CMicCalibration::kReadings);
    EXPECT_DOUBLE_EQ(result.previousOffsetDb, 0.4);
    // The mean is freed of the offset in force: 93.6 shown less 0.4 gives 93.2. The new offset is
    // what is then missing to the tone, 94.0 - 93.2 = 0.8, and the factor is 10^(-0.8/20), about
    // 0.912.
    EXPECT_NEAR(result.meanDb, 93.2, 1e-9);
    EXPECT_NEAR(result.newOffsetDb, 0.8, 1e-9);
    EXPECT_NEAR(result.factor, 0.912, 0.0005);
    // Measuring changes nothing on the device; writing the offset makes it show the tone.
    EXPECT_DOUBLE_EQ(DeviceOffset(), 0.4);
    ASSERT_TRUE(device_->WriteFieldCalibrationValue(result.newOffsetDb));
    EXPECT_DOUBLE_EQ(DeviceOffset(), 0.8);
    // Gives the device time to form a level with the new offset before it is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(device_->ReadLevels(true, reading));
    EXPECT_DOUBLE_EQ(reading.fast, 94.0);
}

TEST_F(CalibrationLink, ToneOffOneKilohertzIsFreedOfTheWeighting)
{
    StartDevice({"--calibrator", "94@250", "--mic-error", "-0.8"});
    LevelReading reading;
    ASSERT_TRUE(device_->ReadLevels(true, reading));
    // A weighting takes 8.67 dB off at 250 Hz, which leaves 84.53. The device serves tenths, so
    // the tolerance is just over half a tenth.
    EXPECT_NEAR(reading.fast, 94.0 - 0.8 - 8.67, 0.06);  // seen through A weighting
    const CalibrationResult result = Measure(250.0, 94.0);
    ASSERT_EQ(result.outcome, CalibrationOutcome::Calibrated);
    // Adding the 8.67 dB back to a shown 84.5 gives 93.17 and an offset of 0.83, within the
    // tolerance of the 0.8 that 1 kHz would give.
    EXPECT_NEAR(result.newOffsetDb, 0.8, 0.06);
}

TEST_F(CalibrationLink, RefusalsLeaveTheDeviceAlone)
{
    struct Case {
        std::vector<std::string> device;
        double level;
        CalibrationOutcome outcome;
    };
    // Each case changes one thing. In the first the tone is fine but the stated level would need
    // an offset of -13 dB; in the second the stated level matches the tone, so only the overload
    // can cause the refusal.
    const Case cases[] = {
        // 13 dB off the calibrator's level.
        {{"--calibrator", "94", "--field-offset", "0.4"}, 81.0, CalibrationOutcome::OutOfRange},
        // A 139 dB tone has its peak above what the input takes.
        {{"--calibrator", "139", "--field-offset", "0.4"}, 139.0, CalibrationOutcome::Overloaded},
    };
    for (const Case& c : cases) {
        StartDevice(c.device);
        EXPECT_EQ(Measure(1000.0, c.level).outcome, c.outcome);
        EXPECT_DOUBLE_EQ(DeviceOffset(), 0.4);
        // The client is dropped before its simulator stops; the next case starts a new pair.
        device_.reset();
        sim_.Stop();
    }
    EXPECT_STREQ(CalibrationMessage(CalibrationOutcome::OutOfRange),
                 "The sound level was out of range, please check your settings and/or equipment!");
}

}  // namespace
}  // namespace quorvant

namespace quorvant {
namespace {

class CalibrationLinkFaults : public CalibrationLink {
protected:
    // Each lost reading costs this timeout for every try, so it is kept short.
    static constexpr int kShortTimeoutMs = 150;
    void SetUp() override
    {
        StartDevice({"--calibrator", "94@1000", "--mic-error", "-0.8", "--field-offset", "0.4"},
                    kShortTimeoutMs);
    }
};

TEST_F(CalibrationLinkFaults, ReadingsThatDoNotComeAreLeftOutOfTheMean)
{
    // The first and the fifth reading are lost; the mean is that of the six that came.
    int readings = 0;
    const CalibrationResult result = Measure(1000.0, 94.0, &readings, [this](int next) {
        // Pause before readings 1 and 5, Resume before the others. Both do nothing when the
        // simulator is already in that state, so calling one of them before each reading is fine.
        if (next == 1 || next == 5) {
            sim_.Pause();
        } else {
            sim_.Resume();
        }
    });
    ASSERT_EQ(result.outcome, CalibrationOutcome::Calibrated);
    EXPECT_EQ(readings, CMicCalibration::kReadings);
    EXPECT_EQ(result.readingsUsed, CMicCalibration::kReadings - 2);
    EXPECT_NEAR(result.meanDb, 93.2, 1e-9);
    EXPECT_NEAR(result.newOffsetDb, 0.8, 1e-9);
}

TEST_F(CalibrationLinkFaults, ADeviceThatStopsAnsweringIsADeviceError)
{
    const CalibrationResult result = Measure(1000.0, 94.0, nullptr, [this](int next) {
        // Nothing resumes the simulator during the measurement, so only readings 1 to 3 can
        // succeed. Unlike the two single losses above, this has to end the calibration.
        if (next == 4) {
            sim_.Pause();
        }
    });
    sim_.Resume();
    EXPECT_EQ(result.outcome, CalibrationOutcome::DeviceStoppedAnswering);
    EXPECT_STREQ(CalibrationMessage(result.outcome),
                 "The device stopped answering during the calibration!");
}

TEST_F(CalibrationLinkFaults, AWriteWhoseAnswerIsLostIsReadBack)
{
    // SetUp has already started a simulator with other options, which has to go before the port
    // and client are replaced.
    sim_.Stop();
    StartDevice({"--field-offset", "0.4", "--lose-set-answers"}, kShortTimeoutMs);
    // The device takes the value but its answer is lost, so only reading the offset back can tell
    // that the write worked.
    const OffsetWrite kept = CMicCalibration::WriteOffset(*device_, 0.8);
    EXPECT_FALSE(kept.answered);
    EXPECT_TRUE(kept.held);
    EXPECT_DOUBLE_EQ(kept.heldDb, 0.8);
    EXPECT_EQ(OffsetWriteMessage(kept),
              "The device did not confirm the new offset, but holds it: 0.8 dB.");

    sim_.Stop();
    StartDevice({"--field-offset", "0.4", "--refuse-sets"}, kShortTimeoutMs);
    // Here the device does answer the read, so the message can name the old offset it still holds.
    const OffsetWrite refused = CMicCalibration::WriteOffset(*device_, 0.8);
    EXPECT_FALSE(refused.held);
    EXPECT_TRUE(refused.readBack);
    EXPECT_EQ(OffsetWriteMessage(refused),
              "Failed to set the field calibration!\nThe device holds 0.4 dB.");

    // With the simulator frozen neither the write nor the read back gets an answer, so the result
    // must not claim to know the offset.
    sim_.Pause();
    const OffsetWrite unknown = CMicCalibration::WriteOffset(*device_, 0.8);
    sim_.Resume();
    EXPECT_FALSE(unknown.held);
    EXPECT_FALSE(unknown.readBack);
    EXPECT_EQ(OffsetWriteMessage(unknown),
              "Failed to set the field calibration!\nWhat the device holds now could not be read "
              "back.");
}

}  // namespace
}  // namespace quorvant
