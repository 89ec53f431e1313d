// A log made through the window as a user makes it: the start button opens Start Logging, the
// stop button asks (a password, or a question), and the finished log is shown.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "WhenShown.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/dialogs/CStopLogDlg.h"
#include "app/shell/CLogPage.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMeterToolbar.h"
#include "core/FixedText.h"
#include "display/CHoverToggleButton.h"
#include "display/graph/CLogFrame.h"
#include "monitor/CMonitorEngine.h"

namespace quorvant {
namespace {

using test::WhenShown;

class LoggingEndToEnd : public test::DemoDeviceFixture {
protected:
    void SetUp() override
    {
        frame = std::make_unique<CMainFrame>(&sink);
        const SessionDeviceLink link = Link();
        frame->show();
        frame->Start(QString(), &link);
        engine = frame->View().Engine();
        frame->View().Settings().Settings().logInterval = 1.0;  // records every second
        ASSERT_NE(engine, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->ReadingsProcessed() >= 2; }, 10000));
    }
    void TearDown() override { frame->View().Shutdown(); }

    // Starts a log into `name` through the Start Logging dialog and waits for two records.
    void StartLogInto(const QString& name)
    {
        const QString path = QDir(folder.path()).filePath(name);
        WhenShown<CStartLogDlg>([path](CStartLogDlg& dialog) {
            dialog.SetFileName(path);
            dialog.accept();
        });
        frame->MeterToolbar().StartButton()->click();
        ASSERT_TRUE(engine->Logging());
        EXPECT_FALSE(frame->MeterToolbar().WeightingList()->isEnabled());
        EXPECT_EQ(frame->MeterToolbar().StartButton()->GetState(), CHoverToggleButton::kDown);
        EXPECT_TRUE(frame->windowTitle().startsWith(QFileInfo(name).completeBaseName()));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return engine->Logging() && frame->View().State().pageHasRecords; }, 15000));
        QTest::qWait(1500);  // a second record
    }

    QTemporaryDir folder;
    test::RecordingSink sink;
    std::unique_ptr<CMainFrame> frame;
    CMonitorEngine* engine = nullptr;
};

TEST_F(LoggingEndToEnd, LogStartsStopsWithQuestionAndIsShown)
{
    StartLogInto(QStringLiteral("plain.leq"));
    sink.answer = true;  // "Do you want to stop the log operation?" - Yes
    frame->MeterToolbar().StopButton()->click();
    EXPECT_FALSE(engine->Logging());
    ASSERT_FALSE(sink.questions.empty());
    EXPECT_EQ(sink.questions.back(), "Do you want to stop the log operation?");
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
    EXPECT_TRUE(frame->View().LogPage().HasLoadedRecords());
    EXPECT_GE(frame->View().LogPage().Log().RecordCount(), 2u);
    EXPECT_TRUE(frame->Action(kCmdCloseLog)->isEnabled());
    EXPECT_TRUE(frame->MeterToolbar().WeightingList()->isEnabled() == !engine->SlaveMode());
}

TEST_F(LoggingEndToEnd, LivePageFollowsTheRecordsAsTheyArrive)
{
    StartLogInto(QStringLiteral("live.leq"));
    CLogPage& page = frame->View().LogPage();
    ASSERT_TRUE(page.Frame()->IsLive());
    EXPECT_FALSE(page.HasLoadedRecords());
    // No paint is forced here: the page must repaint by itself whenever a record comes in.
    const auto drawnUpToLatest = [&] {
        const std::size_t count = page.Log().RecordCount();
        return count >= 4 &&
               page.Frame()->LastVisibleRecordTime() == page.Log().RecordTime(count - 1);
    };
    EXPECT_TRUE(QTest::qWaitFor(drawnUpToLatest, 10000));
    test::SaveScreenshotIfAsked(*frame, "QUORVANT_LOGGING_SCREENSHOT");

    const struct {
        int command;
        int seconds;
    } views[] = {{kCmdShowLastHour, 3600}, {kCmdShowLast15Minutes, 900}, {kCmdShowAll, 0}};
    for (const auto& view : views) {
        frame->Action(view.command)->trigger();
        EXPECT_EQ(page.Frame()->Settings().visibleTimeWhileLog, view.seconds) << view.command;
        EXPECT_TRUE(frame->Action(view.command)->isChecked()) << view.command;
    }
    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    EXPECT_FALSE(engine->Logging());
}

TEST_F(LoggingEndToEnd, PasswordProtectedLogStopsOnlyWithTheRightPassword)
{
    SettingsRecord& settings = frame->View().Settings().Settings();
    settings.stopPasswordRequired = 1;
    SetFixedText(settings.stopPassword, "open sesame");
    StartLogInto(QStringLiteral("protected.leq"));

    WhenShown<CStopLogDlg>([](CStopLogDlg& dialog) {
        dialog.PasswordField()->setText(QStringLiteral("wrong"));
        dialog.accept();  // stays open
        dialog.reject();
    });
    frame->MeterToolbar().StopButton()->click();
    EXPECT_TRUE(engine->Logging());
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back(), "Wrong password!");
    EXPECT_EQ(frame->MeterToolbar().StartButton()->GetState(), CHoverToggleButton::kDown);

    WhenShown<CStopLogDlg>([](CStopLogDlg& dialog) {
        dialog.PasswordField()->setText(QStringLiteral("open sesame"));
        dialog.accept();
    });
    frame->MeterToolbar().StopButton()->click();
    EXPECT_FALSE(engine->Logging());
    EXPECT_TRUE(frame->View().LogPage().HasLoadedRecords());
    EXPECT_EQ(QFileInfo(QString::fromStdString(frame->View().LogPage().Log().Path())).fileName(),
              QStringLiteral("protected.leq"));
}

}  // namespace
}  // namespace quorvant
