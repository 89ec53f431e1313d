/*
 * Runs the device class against a simulator process that stops answering, and checks that the
 * blocking reads then return at once instead of waiting out their timeouts. PollOnce turns the
 * asynchronous poll into a plain yes or no, and needs the QCoreApplication to exist before it
 * spins an event loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

#include "SimProcess.h"
#include "monitor/CKestrelMonitorDevice.h"

namespace quorvant {
namespace {

// Runs one level poll to its end on the event loop; true when it was answered.
bool PollOnce(CKestrelMonitorDevice& device)
{
    QEventLoop loop;
    bool answered = false;
    bool finished = false;
    EXPECT_TRUE(device.StartPoll(false, std::nullopt, [&](const LevelPollResult& result) {
        answered = result.ok;
        finished = true;
        loop.quit();
    }));
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    // The callback may already have run inside StartPoll. Its quit would then have come before
    // exec, and entering the loop would last until the 15 s timer.
    if (!finished) {
        loop.exec();
    }
    return answered;
}

TEST(KestrelMonitorDevice, ASilentDeviceCostsTheWindowNoWaitOnItsOtherReads)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start({"--weather", "--mute-after", "2", "--mute-for", "60"}));
    CKestrelMonitorDevice device(DeviceLinkSettings{test::kTestCommunity, sim.Port()}, nullptr);
    ASSERT_TRUE(device.Open(test::kLoopback));
    ASSERT_TRUE(PollOnce(device));
    EXPECT_FALSE(device.Silent());
    EXPECT_GT(device.ReadTemperature(), -255.0);

    // Sleeps past the 2 given to --mute-after, so that the next poll goes unanswered and marks the
    // device silent.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_FALSE(PollOnce(device));
    EXPECT_TRUE(device.Silent());

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(device.ReadTemperature(), -255.0);
    EXPECT_EQ(device.ReadWindSpeed(), -255.0);
    EXPECT_EQ(device.ReadWeighting(true), -1);
    EXPECT_FALSE(device.WriteWeighting(2));
    EXPECT_LT(clock.elapsed(), 500);  // one exchange alone would wait 4 s for its timeouts
}

}  // namespace
}  // namespace quorvant
