#include "DemoProgram.h"

#include <QSettings>

#include <cstdio>
#include <string>

#include "app/CMainView.h"

namespace quorvant::bench {

void PrepareDemoEnvironment(const QString& root)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, root.toUtf8());
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvant-bench-bus");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root);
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
