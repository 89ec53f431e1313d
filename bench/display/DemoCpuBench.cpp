// CPU of the desktop program in demo mode (window, meter and the embedded simulated device in
// one process, as `quorvant --demo` runs) at a 125 ms reading rate, as a share of wall time.
// The program runs offscreen with its settings in a private temporary directory.
#include <sys/resource.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>

#include "DemoProgram.h"
#include "app/shell/CMainView.h"
#include "monitor/CMonitorEngine.h"

namespace {

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::stoi(argv[1]) : 60;
    QTemporaryDir root;
    quorvant::bench::PrepareDemoEnvironment(root.path());
    QApplication application(argc, argv);
    quorvant::bench::DemoProgram program;
    if (!program.Start({1280, 800})) {
        return 1;
    }
    quorvant::CMainFrame& frame = program.Frame();
    quorvant::CMonitorEngine* engine = frame.View().Engine();
    program.ReadAt(125);

    const double cpuStart = ProcessCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    const std::uint64_t readingsStart = engine->ReadingsProcessed();
    QTimer::singleShot(seconds * 1000, &application, &QApplication::quit);
    QApplication::exec();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const std::uint64_t readings = engine->ReadingsProcessed() - readingsStart;
    frame.View().Shutdown();

    const double share = cpu / wall;
    const bool met = share < 0.05 && readings > static_cast<std::uint64_t>(wall * 4);
    std::printf("demo at 125 ms for %.1f s: cpu %.3f s, %llu readings\n", wall, cpu,
                static_cast<unsigned long long>(readings));
    std::printf("ratio %-40s %8.4f (target < 0.05) %s  CPU share of one core\n",
                "demo program cpu / wall", share, met ? "MET" : "MISSED");
    return met ? 0 : 1;
}
