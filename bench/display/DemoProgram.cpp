/*
 * Sets up and drives the desktop program for the display benchmarks. The environment has to be
 * prepared before the application object, because Qt picks its platform while that is constructed.
 * Start then creates the window that Frame and ReadAt dereference, so both need a Start that
 * returned true.
 */
#include "DemoProgram.h"

#include <time.h>

#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <string>

#include "app/shell/CMainView.h"
#include "monitor/CMonitorEngine.h"

namespace quorvant::bench {

void PrepareDemoEnvironment(const QString& root)
{
    // A platform already chosen by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, root.toUtf8());
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvant-bench-bus");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root);
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

void Wait(int milliseconds)
{
    // A nested event loop keeps timers and repaints running, which a plain sleep on this thread
    // would hold up.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void DemoProgram::ReadAt(unsigned rateMs)
{
    CMonitorEngine* engine = m_frame->View().Engine();
    // The rate is stored before the restart is requested, so the new reading can pick it up.
    m_frame->View().Settings().Settings().readingRateMs = rateMs;
    engine->StopReading();
    engine->Post(Notification::Of(NotificationId::StartReadingRequest));
}

bool DemoProgram::Start(QSize size)
{
    std::string error;
    if (!m_device.Start(error)) {
        std::fprintf(stderr, "simulated device did not start: %s\n", error.c_str());
        return false;
    }
    m_frame = std::make_unique<CMainFrame>();
    m_frame->resize(size);
    m_frame->show();
    const SessionDeviceLink link{CDemoDevice::kAddress, m_device.Port(), m_device.Community()};
    m_frame->Start(QString(), &link);
    return true;
}

}  // namespace quorvant::bench
