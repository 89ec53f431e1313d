// A correction change on a running log, from the request on the live log to the file on disk: the
// engine on a scripted device records into a real live log, wired as the programs wire it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "MonitorFakes.h"
#include "core/FixedText.h"
#include "leq/CLeqData.h"
#include "leq/CLiveLog.h"
#include "monitor/CLiveLogRelay.h"
#include "monitor/CMonitorLogEnvironment.h"

namespace quorvant::test {
namespace {

// The device level of second `t` of the log; loud from 60 s on, so that the session Leq moves
// after the change.
double LevelAt(std::uint32_t t)
{
    return t <= 60 ? 60.0 + (t % 7) : 75.0 + (t % 3);
}

struct RealLogRig {
    RealLogRig()
    {
        folder = std::filesystem::temp_directory_path() /
                 ("quorvant-correction-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        settings.deviceAddress[0] = 0x7F000001;
        settings.readingRateMs = 250;
        settings.logInterval = 1.0;
        settings.restartInterval = 86400;
        SetFixedText(settings.logBaseName, (folder / "Run.leq").string());
        SetFixedText(settings.currentLogFile, (folder / "Run.leq").string());
        MonitorPorts ports{device,    [] { return std::make_unique<FakeDevice>(); },
                           clock,     timer,
                           liveLog,   liveLog.CurrentInfo(),
                           remaining, messages,
                           view,      view,
                           view,      prompts};
        // A budget over two hours, counting from every start of reading.
        remaining.Reset(7200, 100.0, true, 0.0, false);
        engine = std::make_unique<CMonitorEngine>(ports, settings);
        environment.AttachEngine(*engine);
        relay.AttachEngine(engine.get());
        engine->DrainRequestsOnEventLoop(false);
        engine->SetSlaveMode(false);
        engine->StartReading();
    }
    ~RealLogRig()
    {
        engine.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // One second of readings at the level of second `t`; the raw session Leq of the record it
    // closed is kept.
    void Second(std::uint32_t t)
    {
        const double level = LevelAt(t);
        for (int reading = 0; reading < 4; ++reading) {
            clock.ms += 250;
            LevelReading r;
            r.fast = r.slow = r.leq = level;
            r.fastMax = r.slowMax = level + 1.0;
            r.peak = level + 10.0;
            device.next = r;
            engine->OnReadingTick(IReadingTimer::kReadingTimerId);
        }
        rawSession.push_back(engine->State().sessionLeq);
    }

    std::filesystem::path folder;
    SettingsRecord settings = MakeDefaultSettingsRecord();
    FakeDevice device;
    FakeClock clock;
    FakeTimer timer;
    CMonitorLogEnvironment environment{settings, clock, nullptr};
    CLiveLogRelay relay;
    CLiveLog liveLog{environment, &relay};
    CRemainingLEQ remaining;
    RecordingMessages messages;
    RecordingView view;
    ScriptedPrompts prompts;
    std::unique_ptr<CMonitorEngine> engine;
    std::vector<double> rawSession;  // per closed second
};

TEST(LiveCorrectionChange, ReachesTheAcquisitionAndEveryLaterRecord)
{
    RealLogRig rig;
    rig.engine->StartStopLog(true, true, false);
    rig.engine->ProcessPendingRequests();
    ASSERT_TRUE(rig.liveLog.IsLive());
    for (std::uint32_t t = 1; t <= 60; ++t) {
        rig.Second(t);
    }
    ASSERT_EQ(rig.liveLog.RecordCount(), 60u);

    // Leq +5 dB, level +10 dB: applied with the record of second 61.
    rig.liveLog.RequestCorrectionChange(5.0, 10.0);
    rig.Second(61);
    EXPECT_EQ(rig.settings.leqCorrection, 5.0);
    EXPECT_EQ(rig.settings.levelCorrection, 10.0);
    // Within the same reading the displays and the running maximum carry the new corrections.
    EXPECT_DOUBLE_EQ(rig.view.lastSpl.level, LevelAt(61) + 10.0);
    EXPECT_NEAR(rig.view.lastSpl.leq, rig.rawSession.back() + 5.0, 1e-9);
    EXPECT_DOUBLE_EQ(rig.engine->State().fastMaxRun, LevelAt(61) + 1.0 + 10.0);
    EXPECT_NEAR(rig.remaining.CurrentLeq(), rig.rawSession.back() + 5.0, 0.05);

    for (std::uint32_t t = 62; t <= 80; ++t) {
        rig.Second(t);
    }
    EXPECT_NEAR(rig.remaining.CurrentLeq(), rig.rawSession.back() + 5.0, 0.05);
    const std::string path = GetFixedText(rig.settings.currentLogFile);
    rig.engine->StartStopLog(false, true, false);
    rig.engine->ProcessPendingRequests();
    ASSERT_FALSE(rig.liveLog.IsLive());

    // Every record, before and after the change, in memory and in the file, is corrected alike.
    CLeqData loaded;
    bool noData = false;
    ASSERT_TRUE(loaded.Load(path, noData));
    ASSERT_EQ(loaded.RecordCount(), 80u);
    EXPECT_EQ(loaded.Header().leqCorrection, 5.0);
    EXPECT_EQ(loaded.Header().levelCorrection, 10.0);
    const CLeqData& live = rig.liveLog;
    for (const CLeqData* log : {&live, static_cast<const CLeqData*>(&loaded)}) {
        for (std::uint32_t t = 1; t <= 80; ++t) {
            const LogRecord& record = log->Records()[t - 1];
            ASSERT_EQ(record.time, t);
            EXPECT_NEAR(record.sessionLeq, rig.rawSession[t - 1] + 5.0, 1e-4) << t;
            EXPECT_FLOAT_EQ(record.level, static_cast<float>(LevelAt(t) + 10.0)) << t;
            EXPECT_FLOAT_EQ(record.maxLevel, static_cast<float>(LevelAt(t) + 11.0)) << t;
            EXPECT_FLOAT_EQ(record.peak, static_cast<float>(LevelAt(t) + 20.0)) << t;
            EXPECT_FLOAT_EQ(record.intervalLeq, static_cast<float>(LevelAt(t))) << t;
        }
    }
}

}  // namespace
}  // namespace quorvant::test
