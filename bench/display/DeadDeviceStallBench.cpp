// How long the window's thread is held up while its configured device is dead: the desktop
// program reads from a device address where nothing answers (each exchange there waits out
// 4 s of time-outs) for a minute that includes a Level Meter & Log dialog, a log start and a
// log stop, and the longest turn of its event loop is measured against 50 ms.
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "DeadDeviceScenario.h"
#include "DemoProgram.h"
#include "RecordingSink.h"
#include "SimProcess.h"

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    constexpr double kTargetMs = 50.0;
    QTemporaryDir root;
    quorvant::bench::PrepareDemoEnvironment(root.path());
    QApplication application(argc, argv);
    quorvant::test::SimProcess sim;
    if (!sim.Start()) {
        std::printf("the simulator did not start\n");
        return 1;
    }
    sim.Stop();  // its port stays configured, and nothing answers there
    const quorvant::SessionDeviceLink link{quorvant::test::kLoopback, sim.Port(),
                                           quorvant::test::kTestCommunity};
    quorvant::test::RecordingSink sink;
    quorvant::CMainFrame frame(&sink);
    const quorvant::test::DeadDeviceRun run =
        quorvant::test::DriveWindowOnDeadDevice(frame, sink, link, root.path(), seconds);
    const char* const phases[] = {"window start", "dialog", "log start", "log stop", "the rest"};
    for (std::size_t i = 0; i < run.phaseStallMs.size(); ++i) {
        std::printf("  longest stall during %-12s %4lld ms\n", phases[i],
                    static_cast<long long>(run.phaseStallMs[i]));
    }
    const double ratio = static_cast<double>(run.longestStallMs) / kTargetMs;
    const bool met = ratio <= 1.0 && run.logStarted && run.logStopped;
    std::printf(
        "dead device for %d s: longest event-loop stall %lld ms; log started %s, stopped %s\n",
        seconds, static_cast<long long>(run.longestStallMs), run.logStarted ? "yes" : "no",
        run.logStopped ? "yes" : "no");
    std::printf("ratio %-40s %8.4f (target <= 1) %s  longest UI-thread stall over 50 ms\n",
                "longest stall / 50 ms", ratio, met ? "MET" : "MISSED");
    return met ? 0 : 1;
}
