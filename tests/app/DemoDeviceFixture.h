#pragma once

#include <QFile>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "WhenShown.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/services/CDemoDevice.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMainView.h"
#include "app/shell/CMeterToolbar.h"
#include "display/CHoverToggleButton.h"
#include "monitor/CMonitorEngine.h"

namespace quorvant::test {

// One simulated device for the whole test program (the SNMP agent is process-wide), started
// before any client session.
class DemoDeviceFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!s_device) {
            s_device = std::make_unique<CDemoDevice>();
            std::string error;
            ASSERT_TRUE(s_device->Start(error)) << error;
        }
    }
    static SessionDeviceLink Link()
    {
        return {CDemoDevice::kAddress, s_device->Port(), s_device->Community()};
    }

    // The main window on the demo device, logging every second, once it has read twice.
    static std::unique_ptr<CMainFrame> OpenDemoWindow(IAppMessageSink& sink)
    {
        auto frame = std::make_unique<CMainFrame>(&sink);
        const SessionDeviceLink link = Link();
        frame->show();
        frame->Start(QString(), &link);
        CMonitorEngine* engine = frame->View().Engine();
        EXPECT_NE(engine, nullptr);
        if (engine != nullptr) {
            frame->View().Settings().Settings().logInterval = 1.0;
            EXPECT_TRUE(
                QTest::qWaitFor([engine] { return engine->ReadingsProcessed() >= 2; }, 10000));
        }
        return frame;
    }

    // Starts a log of `frame` into `path` through the Start Logging dialog; true once it runs.
    static bool StartLogInto(CMainFrame& frame, const QString& path)
    {
        test::WhenShown<CStartLogDlg>([path](CStartLogDlg& dialog) {
            dialog.SetFileName(path);
            dialog.accept();
        });
        frame.MeterToolbar().StartButton()->click();
        CMonitorEngine* engine = frame.View().Engine();
        return engine != nullptr && QTest::qWaitFor([engine] { return engine->Logging(); }, 10000);
    }

    static inline std::unique_ptr<CDemoDevice> s_device;
};

// The text of the settings file the tests store into.
inline QString SettingsFileText()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmark"),
                    QStringLiteral("Quorvant"));
    store.sync();
    QFile file(store.fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// With QUORVANT_SCREENSHOT set to a PNG path, saves `window` at 1280x800 there, to look at how
// the window shows what the test drove it into.
inline void SaveScreenshotIfAsked(QWidget& window, const char* variable = "QUORVANT_SCREENSHOT")
{
    const QByteArray shot = qgetenv(variable);
    if (shot.isEmpty()) {
        return;
    }
    window.resize(1280, 800);
    QTest::qWait(600);
    window.grab().save(QString::fromLocal8Bit(shot));
}

}  // namespace quorvant::test
