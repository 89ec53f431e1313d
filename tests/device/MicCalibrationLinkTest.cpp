// The calibration's measuring step against the simulator's calibrator tone.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SimProcess.h"
#include "device/CMicCalibration.h"
#include "device/CNorvexKestrel.h"

namespace quorvant {
namespace {

using test::kLoopback;
using test::kTestCommunity;

class CalibrationLink : public ::testing::Test {
protected:
    void StartDevice(const std::vector<std::string>& args)
    {
        ASSERT_TRUE(sim_.Start(args));
        device_ = std::make_unique<CNorvexKestrel>(DeviceLinkSettings{kTestCommunity, sim_.Port()});
        ASSERT_TRUE(device_->Open(kLoopback, kDeviceTimeoutMs, kDeviceRetries, true));
    }
    CalibrationResult Measure(double hz, double level, int* readings = nullptr)
    {
        return CMicCalibration::Measure(
            *device_, {hz, level}, true,
            [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
            [readings](int taken) {
                if (readings != nullptr) {
                    *readings = taken;
                }
            });
    }
    double DeviceOffset()
    {
        double offset = -99.0;
        EXPECT_TRUE(device_->ReadFieldCalibrationValue(offset));
        return offset;
    }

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
    EXPECT_NEAR(result.meanDb, 93.2, 1e-9);
    EXPECT_NEAR(result.newOffsetDb, 0.8, 1e-9);
    EXPECT_NEAR(result.factor, 0.912, 0.0005);
    // Measuring changes nothing on the device; writing the offset makes it show the tone.
    EXPECT_DOUBLE_EQ(DeviceOffset(), 0.4);
    ASSERT_TRUE(device_->WriteFieldCalibrationValue(result.newOffsetDb));
    EXPECT_DOUBLE_EQ(DeviceOffset(), 0.8);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(device_->ReadLevels(true, reading));
    EXPECT_DOUBLE_EQ(reading.fast, 94.0);
}

TEST_F(CalibrationLink, ToneOffOneKilohertzIsFreedOfTheWeighting)
{
    StartDevice({"--calibrator", "94@250", "--mic-error", "-0.8"});
    LevelReading reading;
    ASSERT_TRUE(device_->ReadLevels(true, reading));
    EXPECT_NEAR(reading.fast, 94.0 - 0.8 - 8.67, 0.06);  // seen through A weighting
    const CalibrationResult result = Measure(250.0, 94.0);
    ASSERT_EQ(result.outcome, CalibrationOutcome::Calibrated);
    EXPECT_NEAR(result.newOffsetDb, 0.8, 0.06);
}

TEST_F(CalibrationLink, RefusalsLeaveTheDeviceAlone)
{
    struct Case {
        std::vector<std::string> device;
        double level;
        CalibrationOutcome outcome;
    };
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
        device_.reset();
        sim_.Stop();
    }
    EXPECT_STREQ(CalibrationMessage(CalibrationOutcome::OutOfRange),
                 "The sound level was out of range, please check your settings and/or equipment!");
}

}  // namespace
}  // namespace quorvant
