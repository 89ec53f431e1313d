/*
 * Checks that the monitoring engine tells its observers once when trouble starts and once when it
 * ends, and that its health state agrees. A rig gives the engine a hand-driven clock, a fake
 * device and a fake log. Each test spoils the device or the log, lets time or readings pass, and
 * compares the alerts gathered in order.
 */
#include <gtest/gtest.h>

#include "MonitorFakes.h"
#include "monitor/MonitorHealth.h"

namespace quorvant::test {
namespace {

struct AlertRecorder : IMonitorHealthObserver {
    void OnHealthAlert(HealthAlert alert, const MonitorHealth&) override
    {
        alerts.push_back(alert);
    }
    std::vector<HealthAlert> alerts;
};

void TickFor(EngineRig& rig, std::uint32_t ms)
{
    // The clock moves before each tick, so 2000 ms gives eight ticks; a span that is no multiple
    // of 250 is rounded up.
    for (std::uint32_t t = 0; t < ms; t += 250) {
        rig.clock.ms += 250;
        rig.engine->OnReadingTick(IReadingTimer::kReadingTimerId);
    }
}

TEST(MonitorHealth, ThirtySecondsWithoutAValidReadingAreToldOnceAndSoIsTheirEnd)
{
    struct Case {
        const char* what;
        bool muted;    // polls go unanswered
        double level;  // or answers are not valid readings (master mode)
    };
    const Case cases[] = {{"silent device", true, 70.0}, {"malformed levels", false, 300.0}};
    for (const Case& c : cases) {
        EngineRig rig(250, 1.0);
        AlertRecorder recorder;
        rig.engine->AddHealthObserver(&recorder);
        rig.ReadFor(70.0, 5);
        rig.device.muted = c.muted;
        rig.device.next.fast = rig.device.next.slow = c.level;
        // 29 s stays just inside the thirty-second limit and the next 2 s cross it, so the alert
        // must fall between the two checks.
        TickFor(rig, 29000);
        EXPECT_TRUE(recorder.alerts.empty()) << c.what;
        TickFor(rig, 2000);
        EXPECT_EQ(recorder.alerts, std::vector<HealthAlert>{HealthAlert::ReadingsLost}) << c.what;
        EXPECT_TRUE(rig.engine->Health().readingsLost);
        TickFor(rig, 60000);
        EXPECT_EQ(recorder.alerts.size(), 1u) << c.what;

        rig.device.muted = false;
        rig.device.pending.reset();
        rig.Read(70.0, 250);
        EXPECT_EQ(recorder.alerts.back(), HealthAlert::ReadingsBack) << c.what;
        EXPECT_FALSE(rig.engine->Health().readingsLost);
        EXPECT_EQ(rig.engine->Health().readingLosses, 1u);
    }
}

TEST(MonitorHealth, FirstFailedWriteIsToldAtOnceAndTheRecoveryToo)
{
    EngineRig rig(250, 1.0);
    rig.StartLog();
    AlertRecorder recorder;
    rig.engine->AddHealthObserver(&recorder);
    rig.ReadFor(70.0, 2);
    EXPECT_TRUE(recorder.alerts.empty());

    rig.log.inStep = false;  // the disk is full
    rig.ReadFor(70.0, 1);
    EXPECT_EQ(recorder.alerts, std::vector<HealthAlert>{HealthAlert::LogWriteFailed});
    rig.ReadFor(70.0, 2);
    EXPECT_EQ(recorder.alerts.size(), 1u);
    EXPECT_TRUE(rig.engine->Health().logWriteFailing);
    // ReadFor ran for 1 and then for 2 with the log failing: three failures are counted, but only
    // the first raised an alert.
    EXPECT_EQ(rig.engine->Health().writeFailures, 3u);

    rig.log.inStep = true;  // space is back and the log wrote itself whole
    rig.ReadFor(70.0, 1);
    EXPECT_EQ(recorder.alerts.back(), HealthAlert::LogWriteRecovered);
    EXPECT_FALSE(rig.engine->Health().logWriteFailing);
}

}  // namespace
}  // namespace quorvant::test
