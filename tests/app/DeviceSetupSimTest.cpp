// The device setup against the real simulator: OK after a failed then a successful Get Info, and
// an outside device chosen while the window runs on its demo device.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "SimProcess.h"
#include "WhenShown.h"
#include "app/dialogs/CNorvexDeviceDlg.h"
#include "app/services/CDemoDevice.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMainView.h"
#include "monitor/CMonitorEngine.h"
#include "settings/CSecretStore.h"
#include "settings/CSettingsStore.h"

namespace quorvant {
namespace {

const char* const kNotFound =
    "Could not find a Norvex device on the selected IP Address.\n\nPlease, re-enter a valid "
    "IP-address.";

// The simulated device of the demo is started first in this program: its agent must come before
// any client session.
class DeviceSetupOnTheSimulator : public test::DemoDeviceFixture {};

// A device that does not answer at first and then does: the second Get Info allows OK without
// the address being typed again.
TEST_F(DeviceSetupOnTheSimulator, OkFollowsTheLastGetInfo)
{
    test::SimProcess sim;
    QElapsedTimer sinceStart;
    sinceStart.start();
    ASSERT_TRUE(sim.Start({"--mute-after", "0", "--mute-for", "6"}));
    test::RecordingSink sink;
    CNorvexDeviceDlg dialog(DeviceChoice{test::kLoopback, 0, 250}, false, 10.0,
                            DeviceLinkSettings{test::kTestCommunity, sim.Port()}, sink);
    dialog.GetInfo();
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back(), kNotFound);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());

    QTest::qWait(static_cast<int>(std::max<qint64>(0, 7000 - sinceStart.elapsed())));
    sink.errors.clear();
    dialog.GetInfo();
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(dialog.Choice().address, test::kLoopback);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A query begun while another waits for a slow device (timers run meanwhile; the first Get Info
// is queued when the dialog shows) is the one the dialog keeps: the older answer, arriving last,
// must not put back the device the user has just left.
TEST_F(DeviceSetupOnTheSimulator, OnlyTheLatestQueryIsShown)
{
    test::SimProcess slow;
    test::SimProcess other;
    ASSERT_TRUE(slow.Start({"--delay", "400"}));
    ASSERT_TRUE(other.Start({"--serial", "4711"}));
    test::RecordingSink sink;
    CNorvexDeviceDlg dialog(DeviceChoice{test::kLoopback, 0, 250}, false, 10.0,
                            DeviceLinkSettings{test::kTestCommunity, slow.Port()}, sink);
    QTimer::singleShot(100, &dialog, [&] {
        dialog.PortField()->setValue(other.Port());
        dialog.GetInfo();
    });
    dialog.GetInfo();
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
    EXPECT_EQ(dialog.ChosenLink().port, other.Port());
    EXPECT_EQ(dialog.Choice().serial, 4711u);
}

struct StoredLink {
    std::uint32_t address;
    int port;
    QString community;
};

StoredLink Stored()
{
    CSecretStore secrets;
    CSettingsStore stored(secrets, nullptr);
    stored.LoadDefaults();
    return {stored.Settings().deviceAddress[MeterSlot(stored.Settings())], stored.DevicePort(),
            stored.DeviceCommunity()};
}

// Runs the device setup from the menu, sets port and community, asks the device and presses OK.
void ChooseDevice(CMainFrame& frame, int port, const QString& community)
{
    bool done = false;
    test::WhenShown<CNorvexDeviceDlg>([&](CNorvexDeviceDlg& dialog) {
        EXPECT_EQ(dialog.CommunityField()->echoMode(), QLineEdit::Password);
        dialog.PortField()->setValue(port);
        dialog.CommunityField()->setText(community);
        dialog.GetInfo();
        dialog.OkButton()->click();
        done = true;
        if (dialog.isVisible()) {
            dialog.reject();
        }
    });
    frame.Action(kCmdNorvexDevice)->trigger();
    EXPECT_TRUE(done);
}

class DemoWindow : public test::DemoDeviceFixture {
protected:
    void SetUp() override
    {
        frame = std::make_unique<CMainFrame>(&sink);
        frame->show();
        const SessionDeviceLink link = Link();
        frame->Start(QString(), &link);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->View().Engine()->ReadingsProcessed() > 0; },
                                    10000));
    }
    test::RecordingSink sink;
    std::unique_ptr<CMainFrame> frame;
};

// OK on the demo device as it is keeps it this session's only.
TEST_F(DemoWindow, DemoDeviceConfirmedInTheSetupIsNotSaved)
{
    const StoredLink before = Stored();
    ChooseDevice(*frame, Link().port, QString::fromStdString(Link().community));
    EXPECT_EQ(frame->View().Settings().DevicePort(), Link().port);
    frame->View().Shutdown();
    const StoredLink after = Stored();
    EXPECT_EQ(after.address, before.address);
    EXPECT_EQ(after.port, before.port);
    EXPECT_EQ(after.community, before.community);
}

// On the demo device the setup reaches an outside device by its port and community; that device
// becomes the user's: read from now on, and saved.
TEST_F(DemoWindow, OutsideDeviceIsReachedByItsPortAndCommunityAndSaved)
{
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start({"--serial", "4711"}));
    ChooseDevice(*frame, sim.Port(), QString::fromLatin1(test::kTestCommunity));
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
    // A device that misses the first probe on a loaded machine is asked again 10 s later.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame->windowTitle().contains(QStringLiteral("4711")); }, 25000))
        << frame->windowTitle().toStdString();
    EXPECT_FALSE(frame->windowTitle().contains(QString::fromLatin1(test::kTestCommunity)));
    const std::uint64_t before = frame->View().Engine()->ReadingsProcessed();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return frame->View().Engine()->ReadingsProcessed() > before + 2; }, 10000));
    frame->View().Shutdown();
    const StoredLink saved = Stored();
    EXPECT_EQ(saved.address, test::kLoopback);
    EXPECT_EQ(saved.port, sim.Port());
    EXPECT_EQ(saved.community, QString::fromLatin1(test::kTestCommunity));
}

}  // namespace
}  // namespace quorvant
