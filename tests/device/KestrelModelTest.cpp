/*
 * Steps the model of a simulated sound level meter through seconds of made-up time and checks its
 * records against the levels it served on the way. ModelRun owns the model and keeps one fast and
 * one slow level for the start and for each step after it, so a test first steps and then compares
 * the tail of those lists, or the model's current levels, with what it expects. Time comes from a
 * step count, not from waiting, so nothing here sleeps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CKestrelModel.h"

namespace quorvant {
namespace {

using Clock = CKestrelModel::Clock;
// Eight of these steps make one second, which StepSeconds relies on.
constexpr auto kStep = std::chrono::milliseconds(125);

// Joins two bytes, high byte first, into a signed value: 0x03 0xA8 gives 936, and the cast to 16
// bits turns 0xFF 0xFF into -1. The caller makes sure that at + 1 lies inside the record.
long Word(const std::vector<std::uint8_t>& record, std::size_t at)
{
    return static_cast<std::int16_t>(record[at] << 8 | record[at + 1]);
}

// Drives the model through whole seconds, keeping the fast and slow values it would have
// served at each step.
class ModelRun {
public:
    // start_ is declared before model_ and so is set when the model's constructor needs it. The
    // first Keep stores the level at time zero, which makes the lists one longer than the number
    // of steps.
    explicit ModelRun(const KestrelSimOptions& options)
        : start_(Clock::now()), model_(options, start_)
    {
        Keep();
    }
    void StepSeconds(int seconds)
    {
        for (int i = 0; i < seconds * 8; ++i) {
            // steps_ goes on counting across calls, so each time is start_ plus a whole number of
            // steps: after 3 seconds steps_ is 24 and the model stands at 3000 ms.
            model_.AdvanceTo(start_ + ++steps_ * kStep);
            Keep();
        }
    }
    CKestrelModel& Model() { return model_; }
    // Values of the last `count` steps, oldest first.
    std::vector<long> LastFast(std::size_t count) const { return Tail(fast_, count); }
    std::vector<long> LastSlow(std::size_t count) const { return Tail(slow_, count); }

private:
    void Keep()
    {
        fast_.push_back(model_.FastTenths());
        slow_.push_back(model_.SlowTenths());
    }
    // count must not exceed the number of values kept, or the range would begin before the vector
    // does.
    static std::vector<long> Tail(const std::vector<long>& values, std::size_t count)
    {
        return {values.end() - static_cast<long>(count), values.end()};
    }

    Clock::time_point start_;
    CKestrelModel model_;
    int steps_ = 0;
    std::vector<long> fast_;
    std::vector<long> slow_;
};

KestrelSimOptions Scenario(SimScenario scenario)
{
    KestrelSimOptions options;
    options.scenario = scenario;
    // A fixed seed, so that runs of the same scenario can be compared with each other.
    options.seed = 7;
    return options;
}

TEST(KestrelModel, OneSecondLoggerHoldsTheMaximaOfTheServedLevels)
{
    ModelRun run(Scenario(SimScenario::Street));
    run.StepSeconds(3);
    // The last finished second ended with the last step; it covers the eight steps before it.
    const std::vector<std::uint8_t> record = run.Model().LoggerRecord(false);
    // An assertion that ends the test, because Word below reads up to the record's last byte.
    ASSERT_EQ(record.size(), 10u);
    // After 3 seconds each list holds 25 values. The last nine are those from 2.000 to 3.000 s;
    // dropping the newest leaves the eight from 2.000 to 2.875 s.
    std::vector<long> fast = run.LastFast(9);
    std::vector<long> slow = run.LastSlow(9);
    fast.pop_back();
    slow.pop_back();
    EXPECT_EQ(Word(record, 2), *std::max_element(fast.begin(), fast.end()));
    EXPECT_EQ(Word(record, 4), *std::max_element(slow.begin(), slow.end()));
    // Leq of an interval lies within its fast levels' range (give or take the time constant).
    EXPECT_GE(Word(record, 6), *std::min_element(fast.begin(), fast.end()) - 30);
    // Levels are in tenths of a decibel, so 30 allows 3 dB.
    EXPECT_LE(Word(record, 6), Word(record, 2) + 30);
    // The C-weighted peak stands above the A-weighted maxima.
    EXPECT_GT(Word(record, 8), Word(record, 2));
}

TEST(KestrelModel, TenSecondLoggerSpansTenOneSecondRecords)
{
    ModelRun run(Scenario(SimScenario::Steps));
    long highestSecond = -2000;
    for (int second = 0; second < 10; ++second) {
        // The one-second record has to be read after each second, before the next one replaces it.
        // The tenth pass also completes the ten-second record.
        run.StepSeconds(1);
        highestSecond = std::max(highestSecond, Word(run.Model().LoggerRecord(false), 2));
    }
    EXPECT_EQ(Word(run.Model().LoggerRecord(true), 2), highestSecond);
}

TEST(KestrelModel, ForcedOverloadIsFlaggedInTheRecord)
{
    KestrelSimOptions options = Scenario(SimScenario::Quiet);
    options.overloadEverySeconds = 1.0;
    ModelRun run(options);
    run.StepSeconds(3);
    EXPECT_EQ(run.Model().LoggerRecord(false)[1], 1);

    // The counter-check: the same scenario without forced overloads must leave the flag at 0.
    ModelRun calm(Scenario(SimScenario::Quiet));
    calm.StepSeconds(3);
    EXPECT_EQ(calm.Model().LoggerRecord(false)[1], 0);
}

TEST(KestrelModel, WeightingChangesTheLevelPlausibly)
{
    // Traffic noise is rich in low frequencies: Z reads above C, C above A.
    long levels[4] = {};
    // The code is also the array index, so levels[0] stays unused. Each code gets a fresh run, so
    // that no level measured with another weighting lingers in the slow value.
    for (int code : {1, 2, 3}) {
        ModelRun run(Scenario(SimScenario::Steps));
        ASSERT_TRUE(run.Model().SetWeighting(code));
        run.StepSeconds(2);
        levels[code] = run.Model().SlowTenths();
    }
    EXPECT_GT(levels[2], levels[1] + 30);
    EXPECT_GT(levels[3], levels[2]);
    ModelRun run(Scenario(SimScenario::Steps));
    // A refused code leaves the weighting as it was, which in a new model is code 1.
    EXPECT_FALSE(run.Model().SetWeighting(4));
    EXPECT_EQ(run.Model().Weighting(), 1);
}

TEST(KestrelModel, FieldCalibrationShiftsTheLevels)
{
    // Both runs share scenario and seed, so the calibration of 50 tenths (5.0 dB) is what sets
    // them apart; 2 tenths are allowed for rounding.
    ModelRun plain(Scenario(SimScenario::Steps));
    ModelRun shifted(Scenario(SimScenario::Steps));
    ASSERT_TRUE(shifted.Model().SetFieldCalibration(50));
    plain.StepSeconds(3);
    shifted.StepSeconds(3);
    EXPECT_NEAR(shifted.Model().SlowTenths() - plain.Model().SlowTenths(), 50, 2);
    EXPECT_FALSE(shifted.Model().SetFieldCalibration(126));
    EXPECT_EQ(shifted.Model().FieldCalibrationTenths(), 50);
}

TEST(KestrelModel, ResetClearsLoggersAndWith224TheBands)
{
    ModelRun run(Scenario(SimScenario::Steps));
    run.StepSeconds(2);
    const auto bandMaxBefore = run.Model().BandRecord(kGroupFastMax);
    EXPECT_FALSE(run.Model().Reset(100));
    ASSERT_TRUE(run.Model().Reset(192));
    // Nothing measured since the reset: the device's "no peak" value.
    EXPECT_LT(Word(run.Model().LoggerRecord(false), 8), 0);
    // No step was taken since the first reading of the bands, so a difference could come only from
    // the reset: 192 must keep the bands, 224 must not.
    EXPECT_EQ(run.Model().BandRecord(kGroupFastMax), bandMaxBefore);
    ASSERT_TRUE(run.Model().Reset(224));
    EXPECT_NE(run.Model().BandRecord(kGroupFastMax), bandMaxBefore);
}

TEST(KestrelModel, RecordsHaveTheDeviceSizes)
{
    ModelRun run(Scenario(SimScenario::Concert));
    run.StepSeconds(1);
    for (OctaveGroup group : {kGroupFast, kGroupFastMax, kGroupSlow, kGroupSlowMax, kGroupLeq}) {
        EXPECT_EQ(run.Model().BandRecord(group).size(), 20u);
        // Three times the octave record, as an octave has three third-octave bands.
        EXPECT_EQ(run.Model().ThirdOctaveRecord(group).size(), 60u);
    }
}

}  // namespace
}  // namespace quorvant
