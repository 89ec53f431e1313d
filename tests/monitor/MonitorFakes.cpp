/*
 * Runs a CMonitorEngine by hand in a temporary folder of its own. The constructor fills the
 * settings, wires the fakes into the ports and starts reading. Each Read then advances the fake
 * clock, loads the device's next answer and delivers one tick, so millisecond time moves only when
 * a test asks.
 */
#include "MonitorFakes.h"

#include <random>

#include "core/FixedText.h"

namespace quorvant::test {

EngineRig::EngineRig(std::uint32_t rateMs, double interval, IMailWakeHook* mail)
{
    folder = std::filesystem::temp_directory_path() /
             ("quorvant-monitor-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    settings.deviceAddress[0] = 0x7F000001;
    settings.readingRateMs = rateMs;
    settings.logInterval = interval;
    settings.restartInterval = 86400;
    // LogPath joins onto folder, so folder must be set before this point.
    SetFixedText(settings.logBaseName, LogPath("Run.leq"));
    SetFixedText(settings.currentLogFile, LogPath("Run.leq"));
    log.info = &logInfo;
    // The factory makes a separate FakeDevice with default fields, so what a test sets on the
    // rig's device does not reach it.
    MonitorPorts ports{device,    [] { return std::make_unique<FakeDevice>(); },
                       clock,     timer,
                       log,       logInfo,
                       remaining, messages,
                       view,      view,
                       view,      prompts,
                       mail};
    engine = std::make_unique<CMonitorEngine>(ports, settings);
    engine->DrainRequestsOnEventLoop(false);
    engine->SetSlaveMode(false);
    engine->StartReading();
}

EngineRig::~EngineRig()
{
    // The engine goes first, while the folder still exists. The error_code overload below keeps a
    // failed removal from throwing out of the destructor.
    engine.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void EngineRig::Read(double level, std::uint32_t stepMs, double leq)
{
    clock.ms += stepMs;
    LevelReading reading;
    reading.fast = reading.slow = level;
    reading.fastMax = reading.slowMax = level + 1.0;
    // A negative leq means "same as level", so a test cannot pass a negative LEQ through this
    // parameter.
    reading.leq = leq < 0.0 ? level : leq;
    reading.peak = level + 10.0;
    device.next = reading;
    engine->OnReadingTick(IReadingTimer::kReadingTimerId);
}

void EngineRig::ReadFor(double level, std::uint32_t seconds)
{
    const std::uint32_t rate = settings.readingRateMs;
    // The division drops any remainder: 10 s at 250 ms gives 40 readings, while 1 s at 300 ms
    // gives 3 and advances the clock by only 900 ms. The rate must not be zero.
    for (std::uint32_t i = 0; i < seconds * 1000 / rate; ++i) {
        Read(level, rate);
    }
}

void EngineRig::StartLog()
{
    engine->StartStopLog(true, true, false);
    engine->ProcessPendingRequests();
}

}  // namespace quorvant::test
