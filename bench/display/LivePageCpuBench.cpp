// What the live log graph page costs while a log runs: the desktop program in demo mode (window,
// meter and the embedded simulated device in one process) logs one record per second with the
// graph page in front, and the CPU time the page's repaints take on the UI thread is measured
// against wall time. The page must repaint about once per record, or there is nothing measured.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>

#include "DemoProgram.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/shell/CLogPage.h"
#include "app/shell/CMainView.h"
#include "app/shell/CMeterToolbar.h"
#include "display/CHoverToggleButton.h"
#include "leq/CLeqData.h"
#include "monitor/CMonitorEngine.h"

namespace {

using quorvant::bench::ThreadCpuSeconds;
using quorvant::bench::Wait;

// Adds up the UI thread's CPU time spent in paint events of one widget.
class PaintTimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (receiver != timedWidget || event->type() != QEvent::Paint) {
            return QApplication::notify(receiver, event);
        }
        const double start = ThreadCpuSeconds();
        const bool handled = QApplication::notify(receiver, event);
        paintCpuSeconds += ThreadCpuSeconds() - start;
        ++paints;
        return handled;
    }

    QObject* timedWidget = nullptr;
    double paintCpuSeconds = 0.0;
    long paints = 0;
};

// Starts a log into `path` the way a user does: the start button, then the dialog's OK.
bool StartLog(quorvant::CMainFrame& frame, const QString& path)
{
    QTimer accept;
    QObject::connect(&accept, &QTimer::timeout, [&accept, path] {
        if (auto* dialog =
                qobject_cast<quorvant::CStartLogDlg*>(QApplication::activeModalWidget())) {
            accept.stop();
            dialog->SetFileName(path);
            dialog->accept();
        }
    });
    accept.start(50);
    frame.MeterToolbar().StartButton()->click();
    return frame.View().Engine()->Logging();
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::stoi(argv[1]) : 60;
    QTemporaryDir root;
    quorvant::bench::PrepareDemoEnvironment(root.path());
    PaintTimingApplication application(argc, argv);
    quorvant::bench::DemoProgram program;
    if (!program.Start({1600, 900})) {
        return 1;
    }
    quorvant::CMainFrame& frame = program.Frame();
    frame.View().Settings().Settings().logInterval = 1.0;
    Wait(2000);  // the first readings
    if (!StartLog(frame, QDir(root.path()).filePath(QStringLiteral("live.leq")))) {
        std::fprintf(stderr, "the log did not start\n");
        return 1;
    }
    quorvant::CLogPage& page = frame.View().LogPage();
    application.timedWidget = page.GraphWidget();
    const std::size_t recordsStart = page.Log().RecordCount();
    const auto wallStart = std::chrono::steady_clock::now();
    Wait(seconds * 1000);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const long records = static_cast<long>(page.Log().RecordCount() - recordsStart);
    const QSize pageSize = page.GraphWidget()->size();
    frame.View().Shutdown();

    const double share = application.paintCpuSeconds / wall;
    // Repaints are coalesced, so one per record give or take the odd extra (a window event).
    const bool repainted = application.paints >= records * 9 / 10 && records >= seconds * 9 / 10;
    const bool met = share < 0.03 && repainted;
    std::printf(
        "live page %dx%d at 1 s for %.1f s: %ld records, %ld repaints, %.2f ms each\n",
        pageSize.width(), pageSize.height(), wall, records, application.paints,
        application.paints > 0 ? 1e3 * application.paintCpuSeconds / application.paints : 0.0);
    std::printf("ratio %-40s %8.4f (target < 0.03) %s  CPU share of one core\n",
                "live page repaint cpu / wall", share, met ? "MET" : "MISSED");
    return met ? 0 : 1;
}
