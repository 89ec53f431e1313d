// What the SPL window costs while it is read across a venue: the desktop program in demo mode
// (window, meter and the embedded simulated device in one process) reads at 125 ms with the SPL
// window open at 1920x1080, and the UI thread's CPU time spent on that window (its paints and
// the transfer of each frame to the screen) is measured against wall time. The window must
// repaint about once per reading, or there is nothing measured.
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>

#include "DemoProgram.h"
#include "app/CMainView.h"
#include "display/CZoomedWindow.h"
#include "monitor/CMonitorEngine.h"

namespace {

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// Adds up the UI thread's CPU time spent in events of one window and its children.
class WindowTimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (timedWindow == nullptr || !Belongs(receiver)) {
            return QApplication::notify(receiver, event);
        }
        const double start = ThreadCpuSeconds();
        const bool handled = QApplication::notify(receiver, event);
        windowCpuSeconds += ThreadCpuSeconds() - start;
        if (receiver == timedWindow && event->type() == QEvent::Paint) {
            ++paints;
        }
        return handled;
    }

    QWidget* timedWindow = nullptr;
    double windowCpuSeconds = 0.0;
    long paints = 0;

private:
    bool Belongs(QObject* receiver) const
    {
        for (QObject* object = receiver; object != nullptr; object = object->parent()) {
            if (object == timedWindow) {
                return true;
            }
        }
        return false;
    }
};

// Runs the program's events for a while; quitting the application would close its window.
void Wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::stoi(argv[1]) : 60;
    QTemporaryDir root;
    quorvant::bench::PrepareDemoEnvironment(root.path());
    WindowTimingApplication application(argc, argv);
    quorvant::bench::DemoProgram program;
    if (!program.Start({1280, 800})) {
        return 1;
    }
    quorvant::CMainFrame& frame = program.Frame();
    quorvant::CMonitorEngine* engine = frame.View().Engine();
    frame.View().Settings().Settings().readingRateMs = 125;
    engine->StopReading();
    engine->Post(quorvant::Notification::Of(quorvant::NotificationId::StartReadingRequest));

    quorvant::CZoomedWindow& window = frame.View().SplWindow();
    window.Show(true);
    window.setGeometry(0, 0, 1920, 1080);
    window.showMaximized();  // as large as the screen allows; 1920x1080 when it is smaller
    if (window.width() < 1920) {
        window.showNormal();
        window.setGeometry(0, 0, 1920, 1080);
    }
    Wait(2000);  // the first readings, the window laid out

    application.timedWindow = &window;
    const double uiStart = ThreadCpuSeconds();
    const std::uint64_t readingsStart = engine->ReadingsProcessed();
    const auto wallStart = std::chrono::steady_clock::now();
    Wait(seconds * 1000);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double uiCpu = ThreadCpuSeconds() - uiStart;
    const auto readings = static_cast<long>(engine->ReadingsProcessed() - readingsStart);
    application.timedWindow = nullptr;
    const QSize size = window.size();
    frame.View().Shutdown();

    const double share = application.windowCpuSeconds / wall;
    // Repaints are coalesced, so about one per reading.
    const bool repainted = application.paints >= readings * 8 / 10 && readings >= wall * 6;
    const bool met = share < 0.02 && repainted && size.width() >= 1920;
    std::printf(
        "SPL window %dx%d at 125 ms for %.1f s: %ld readings, %ld repaints, %.2f ms each\n",
        size.width(), size.height(), wall, readings, application.paints,
        application.paints > 0 ? 1e3 * application.windowCpuSeconds / application.paints : 0.0);
    std::printf("whole UI thread (device polling, meter, main window and SPL window): %.4f\n",
                uiCpu / wall);
    std::printf("ratio %-40s %8.4f (target < 0.02) %s  CPU share of one core\n",
                "SPL window ui-thread cpu / wall", share, met ? "MET" : "MISSED");
    return met ? 0 : 1;
}
