// What the SPL window costs while it is read across a venue: the desktop program in demo mode
// (window, meter and the embedded simulated device in one process) reads at 125 ms with the SPL
// window open at 1920x1080, and the UI thread's CPU time spent on that window (its paints and
// the transfer of each frame to the screen) is measured against wall time. The window must
// repaint about once per reading, or there is nothing measured.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "DemoProgram.h"
#include "app/shell/CMainView.h"
#include "display/CZoomedWindow.h"
#include "monitor/CMonitorEngine.h"

namespace {

using quorvant::bench::ThreadCpuSeconds;
using quorvant::bench::Wait;

// Adds up the UI thread's CPU time spent in events of one window and its children.
class WindowTimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (timedWindow != nullptr && receiver == timedWindow && event->type() == QEvent::Paint) {
            ++paints;
        }
        if (timedWindow == nullptr || timing || !Belongs(receiver)) {
            return QApplication::notify(receiver, event);  // nested events are timed already
        }
        timing = true;
        const double start = ThreadCpuSeconds();
        const bool handled = QApplication::notify(receiver, event);
        windowCpuSeconds += ThreadCpuSeconds() - start;
        timing = false;
        return handled;
    }

    QWidget* timedWindow = nullptr;
    double windowCpuSeconds = 0.0;
    long paints = 0;

private:
    bool timing = false;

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

// An offscreen screen on which a maximised window is 1920x1080 at 96 dpi (its frame takes two
// pixels on each side): without a platform chosen, or with the plain offscreen one the test
// command chooses (its own screen is 800x600). Another platform is left as it is.
void UseFullHdOffscreenScreen(const QString& root)
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty() && chosen != "offscreen") {
        return;
    }
    const QString path = QDir(root).filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1924,
                      "height": 1084, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::stoi(argv[1]) : 60;
    QTemporaryDir root;
    UseFullHdOffscreenScreen(root.path());
    quorvant::bench::PrepareDemoEnvironment(root.path());
    WindowTimingApplication application(argc, argv);
    quorvant::bench::DemoProgram program;
    if (!program.Start({1280, 800})) {
        return 1;
    }
    quorvant::CMainFrame& frame = program.Frame();
    quorvant::CMonitorEngine* engine = frame.View().Engine();
    program.ReadAt(125);

    quorvant::CZoomedWindow& window = frame.View().SplWindow();
    window.Show(true);
    window.showMaximized();
    Wait(500);
    // A screen smaller than full HD (a platform of its own) still gets the full-HD window:
    // the cost measured is that of 1920x1080 pixels.
    if (window.width() < 1920 || window.height() < 1080) {
        window.showNormal();
        window.resize(std::max(window.width(), 1920), std::max(window.height(), 1080));
    }
    Wait(1500);  // the first readings, the window laid out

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
