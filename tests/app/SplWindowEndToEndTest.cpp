// The SPL window on the simulated device, used as at a concert: opened from the toolbar, its big
// values follow the meter, a log runs, and a remaining-Leq budget set in its dialog counts down.
#include <QAction>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "WhenShown.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMeterToolbar.h"
#include "display/CHoverToggleButton.h"
#include "display/CRemainingLeqDlg.h"
#include "display/CZoomedWindow.h"
#include "display/GFloatSpinButton.h"
#include "display/GIntSpinButton.h"
#include "monitor/CMonitorEngine.h"

namespace quorvant {
namespace {

using test::WhenShown;

void ForgetSplWindowSettings()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmark"),
                    QStringLiteral("Quorvant"));
    store.remove(QStringLiteral("Settings/SPL Window"));
    store.sync();
}

class SplWindowEndToEnd : public test::DemoDeviceFixture {
protected:
    void SetUp() override
    {
        ForgetSplWindowSettings();
        StartFrame();
    }
    void TearDown() override
    {
        frame->View().Shutdown();
        ForgetSplWindowSettings();
    }

    void StartFrame()
    {
        frame = std::make_unique<CMainFrame>(&sink);
        const SessionDeviceLink link = Link();
        frame->show();
        frame->Start(QString(), &link);
        engine = frame->View().Engine();
        ASSERT_NE(engine, nullptr);
        frame->View().Settings().Settings().logInterval = 1.0;  // records every second
    }

    CZoomedWindow& Window() { return frame->View().SplWindow(); }

    QTemporaryDir folder;
    test::RecordingSink sink;
    std::unique_ptr<CMainFrame> frame;
    CMonitorEngine* engine = nullptr;
};

TEST_F(SplWindowEndToEnd, BigValuesFollowTheMeterAndTheBudgetCountsDown)
{
    QAction* command = frame->Action(kCmdSplWindow);
    ASSERT_TRUE(command->isEnabled());
    EXPECT_FALSE(Window().isVisible());
    command->trigger();
    ASSERT_TRUE(Window().isVisible());
    EXPECT_TRUE(command->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->ReadingsProcessed() >= 6; }, 10000));

    // The window shows what the engine composed of the latest reading.
    const SplValues& shown = Window().State().values;
    const SplValues& fed = engine->Displays().LastSplValues();
    EXPECT_GT(shown.level, 20.0);
    EXPECT_DOUBLE_EQ(shown.level, fed.level);
    EXPECT_DOUBLE_EQ(shown.lmax, fed.lmax);
    EXPECT_DOUBLE_EQ(shown.leq, fed.leq);
    EXPECT_EQ(shown.elapsedText, fed.elapsedText);

    const QString path = QDir(folder.path()).filePath(QStringLiteral("concert.leq"));
    WhenShown<CStartLogDlg>([path](CStartLogDlg& dialog) {
        dialog.SetFileName(path);
        dialog.accept();
    });
    frame->MeterToolbar().StartButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->Logging(); }, 10000));

    // A two-minute performance with a target far above the simulated levels.
    WhenShown<CRemainingLeqDlg>([](CRemainingLeqDlg& dialog) {
        dialog.PerformanceTime()->SetValue(2);
        dialog.Target()->SetValue(120.0);
        dialog.accept();
    });
    Window().RunMenuCommand(CZoomedWindow::kCmdRemainingProperties);
    CRemainingLEQ& budget = Window().Remaining();
    EXPECT_EQ(budget.PerformanceTime(), 120u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return budget.Elapsed() >= 2; }, 10000));
    const std::uint32_t firstElapsed = budget.Elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return budget.Elapsed() >= firstElapsed + 2; }, 10000));
    const RemainingLeqValues values = budget.Values();
    EXPECT_TRUE(values.BudgetShown());
    EXPECT_GT(values.remainingLeq, 120.0);  // quieter so far, so the rest may be louder
    EXPECT_LT(values.currentLeq, 120.0);
    EXPECT_EQ(values.remainingTimeText, CRemainingLEQ::FormatSpan(120 - values.elapsed));
    QTest::qWait(300);  // a reading later
    EXPECT_TRUE(engine->Displays().LastBudget().BudgetShown());
    EXPECT_GE(engine->Displays().LastBudget().elapsed, values.elapsed);
    test::SaveScreenshotIfAsked(Window(), "QUORVANT_SPL_SCREENSHOT");

    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    EXPECT_FALSE(engine->Logging());

    Window().close();  // the window is only hidden, and the toolbar button follows
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window().isVisible(); }, 2000));
    EXPECT_FALSE(command->isChecked());
}

TEST_F(SplWindowEndToEnd, OpensAtStartupWhenAsked)
{
    QAction* atStartup = frame->Action(kCmdOpenSplAtStartup);
    atStartup->trigger();
    EXPECT_TRUE(atStartup->isChecked());
    frame->View().Shutdown();
    frame.reset();

    StartFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().isVisible(); }, 5000));
    EXPECT_TRUE(frame->Action(kCmdSplWindow)->isChecked());
    frame->Action(kCmdOpenSplAtStartup)->trigger();  // as it was for the tests that follow
    EXPECT_FALSE(frame->Action(kCmdOpenSplAtStartup)->isChecked());
}

}  // namespace
}  // namespace quorvant
