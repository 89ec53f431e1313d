#pragma once

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "app/services/CDemoDevice.h"
#include "app/shell/CMainView.h"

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

    static inline std::unique_ptr<CDemoDevice> s_device;
};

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
