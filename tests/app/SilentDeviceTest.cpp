// The window on a configured device that does not answer when the program starts.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "RecordingSink.h"
#include "SimProcess.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMainView.h"
#include "monitor/CMonitorEngine.h"

namespace quorvant {
namespace {

QLabel* HealthLine(CMainFrame& frame)
{
    return frame.findChild<QLabel*>(QStringLiteral("healthStatus"));
}

TEST(SilentDeviceAtStart, WindowSaysSoAndStartsReadingWhenTheDeviceAnswers)
{
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start({"--mute-after", "0", "--mute-for", "8"}));
    test::RecordingSink sink;
    CMainFrame frame(&sink);
    frame.show();
    const SessionDeviceLink link{test::kLoopback, sim.Port(), test::kTestCommunity};
    frame.Start(QString(), &link);
    const CMonitorEngine& engine = *frame.View().Engine();

    ASSERT_TRUE(QTest::qWaitFor([&] { return HealthLine(frame) != nullptr; }, 20000));
    EXPECT_TRUE(HealthLine(frame)->isVisible());
    EXPECT_EQ(HealthLine(frame)->text(), QStringLiteral("No valid reading from the device"));
    const auto* message = frame.findChild<QMessageBox*>(QStringLiteral("healthMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text().toStdString(), HealthAlertText(HealthAlert::DeviceNotAnswering));
    EXPECT_EQ(engine.ReadingsProcessed(), 0u);

    // Nobody has to ask again: reading starts once the device answers, and the line goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.ReadingsProcessed() >= 4; }, 40000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !HealthLine(frame)->isVisible(); }, 5000));
    EXPECT_FALSE(engine.Health().readingsLost);
    frame.View().Shutdown();
}

}  // namespace
}  // namespace quorvant
