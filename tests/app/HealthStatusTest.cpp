// The main window's red status line and message when data is not being saved.
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "app/services/CHealthStatus.h"

namespace quorvant {
namespace {

class HealthStatus : public testing::Test {
protected:
    HealthStatus()
    {
        window.setCentralWidget(page);
        window.statusBar();  // the main window has its status bar before it is shown
        window.show();
    }
    void Tell(HealthAlert alert) { status.OnHealthAlert(alert, health); }
    QLabel* Line() const { return window.findChild<QLabel*>(QStringLiteral("healthStatus")); }
    QList<QMessageBox*> Messages() const
    {
        return window.findChildren<QMessageBox*>(QStringLiteral("healthMessage"));
    }

    QMainWindow window;
    QWidget* page = new QWidget;
    CHealthStatus status{page};
    MonitorHealth health;
};

TEST_F(HealthStatus, LineStaysWhileAnyProblemLastsAndEachBeginningIsToldOnce)
{
    health.readingsLost = true;
    Tell(HealthAlert::ReadingsLost);
    ASSERT_NE(Line(), nullptr);
    EXPECT_TRUE(Line()->isVisible());
    EXPECT_EQ(Line()->text(), QStringLiteral("No valid reading from the device"));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0]->text().toStdString(), HealthAlertText(HealthAlert::ReadingsLost));
    // The measurement goes on behind the message: it never blocks in a nested event loop.
    EXPECT_TRUE(Messages()[0]->isVisible());

    health.logWriteFailing = true;
    Tell(HealthAlert::LogWriteFailed);
    EXPECT_EQ(Line()->text(), QStringLiteral("Log file not written: records kept in memory  |  "
                                             "No valid reading from the device"));
    EXPECT_EQ(Messages().size(), 2);

    health.readingsLost = false;
    Tell(HealthAlert::ReadingsBack);
    EXPECT_EQ(Line()->text(), QStringLiteral("Log file not written: records kept in memory"));
    EXPECT_TRUE(Line()->isVisible());
    EXPECT_EQ(Messages().size(), 2);  // a recovery is shown in the line only

    health.logWriteFailing = false;
    Tell(HealthAlert::LogWriteRecovered);
    EXPECT_TRUE(Line()->text().isEmpty());
    EXPECT_FALSE(Line()->isVisible());
    EXPECT_EQ(window.statusBar()->findChildren<QLabel*>(QStringLiteral("healthStatus")).size(), 1);
}

}  // namespace
}  // namespace quorvant
