#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "RecordingSink.h"
#include "WhenShown.h"
#include "app/dialogs/CSPLLog.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMainView.h"
#include "app/shell/CMeterToolbar.h"
#include "app/shell/CommandRules.h"
#include "display/CHoverToggleButton.h"
#include "display/CVUDlg.h"
#include "monitor/CMonitorEngine.h"

namespace quorvant::test {

// Measures how long the event loop of the thread it lives on is held up: a precise timer asks
// to run every few milliseconds, and the longest gap beyond that between two of its turns is
// the longest stall (a modal dialog's own loop turns it, too).
class EventLoopStallProbe {
public:
    static constexpr int kPeriodMs = 5;

    EventLoopStallProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            const qint64 now = clock_.elapsed();
            longestMs_ = std::max(longestMs_, now - lastMs_ - kPeriodMs);
            lastMs_ = now;
        });
        clock_.start();
        timer_.start(kPeriodMs);
    }

    // The longest stall since the last call.
    qint64 TakeLongestStallMs() { return std::exchange(longestMs_, 0); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastMs_ = 0;
    qint64 longestMs_ = 0;
};

// What happened to the window while its configured device did not answer.
struct DeadDeviceRun {
    qint64 longestStallMs = 0;
    // Of each part: the window's start, the dialog, the log start, the log stop, the rest.
    std::array<qint64, 5> phaseStallMs{};
    bool waitShownWhileOpening = false;  // the meter greyed and the status line said so
    bool logStarted = false;
    bool logStopped = false;
};

// Drives the window the way a user does while the device at `link` is dead: the start of
// reading, the Level Meter & Log dialog (which restarts reading), a log start into `folder` and
// its stop, for `seconds` in all, and measures the longest stall of the window's event loop.
inline DeadDeviceRun DriveWindowOnDeadDevice(CMainFrame& frame, RecordingSink& sink,
                                             const SessionDeviceLink& link, const QString& folder,
                                             int seconds)
{
    QElapsedTimer total;
    total.start();
    EventLoopStallProbe probe;
    DeadDeviceRun run;
    frame.show();
    frame.Start(QString(), &link);
    CMonitorEngine& engine = *frame.View().Engine();
    run.waitShownWhileOpening = QTest::qWaitFor(
        [&] {
            const auto* meter = frame.findChild<CVUDlg*>();
            const auto* line = frame.findChild<QLabel*>(QStringLiteral("deviceWait"));
            return engine.OpeningDevice() && meter != nullptr && !meter->isEnabled() &&
                   line != nullptr && line->isVisible() &&
                   line->text().contains(QStringLiteral("Waiting"));
        },
        5000);
    QTest::qWait(1000);
    run.phaseStallMs[0] = probe.TakeLongestStallMs();

    WhenShown<CSPLLog>([](CSPLLog& dialog) { dialog.accept(); });
    frame.View().RunCommand(kCmdLevelMeterAndLog);
    QTest::qWait(1000);
    run.phaseStallMs[1] = probe.TakeLongestStallMs();

    const QString path = QDir(folder).filePath(QStringLiteral("dead.leq"));
    WhenShown<CStartLogDlg>([path](CStartLogDlg& dialog) {
        dialog.SetFileName(path);
        dialog.accept();
    });
    frame.MeterToolbar().StartButton()->click();
    run.logStarted = QTest::qWaitFor([&] { return engine.Logging(); }, 20000);
    QTest::qWait(1000);
    run.phaseStallMs[2] = probe.TakeLongestStallMs();
    sink.answer = true;  // "Do you want to stop the log operation?"
    frame.MeterToolbar().StopButton()->click();
    run.logStopped = QTest::qWaitFor([&] { return !engine.Logging(); }, 5000);
    QTest::qWait(500);
    run.phaseStallMs[3] = probe.TakeLongestStallMs();

    const qint64 left = seconds * 1000LL - total.elapsed();
    if (left > 0) {
        QTest::qWait(static_cast<int>(left));
    }
    run.phaseStallMs[4] = probe.TakeLongestStallMs();
    run.longestStallMs = *std::max_element(run.phaseStallMs.begin(), run.phaseStallMs.end());
    frame.View().Shutdown();
    return run;
}

}  // namespace quorvant::test
