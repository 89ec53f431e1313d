// A log made through the window as a user makes it: the start button opens Start Logging, the
// stop button asks (a password, or a question), and the finished log is shown.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "DemoDeviceFixture.h"
#include "LeqFixtureBuilder.h"
#include "RecordingSink.h"
#include "WhenShown.h"
#include "app/dialogs/CChangeCorrection.h"
#include "app/dialogs/CSPLLog.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/dialogs/CStopLogDlg.h"
#include "app/shell/CLogPage.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMeterToolbar.h"
#include "core/FixedText.h"
#include "display/CHoverToggleButton.h"
#include "display/GFloatSpinButton.h"
#include "display/GIntSpinButton.h"
#include "display/graph/CLogFrame.h"
#include "display/graph/RightHandKeys.h"
#include "monitor/CMonitorEngine.h"
#include "settings/CSecretStore.h"
#include "settings/CSettingsStore.h"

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
        // The log starts once the device has told its weighting.
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->Logging(); }, 10000));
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

// Holds the right Shift and right Alt keys down, as the graph's hidden correction change wants.
void PressRightHandKeys(QWidget& target, bool down)
{
    const QEvent::Type type = down ? QEvent::KeyPress : QEvent::KeyRelease;
    for (const quint32 symbol : {RightHandKeys::kShiftRight, RightHandKeys::kAltRight}) {
        QKeyEvent key(type, symbol == RightHandKeys::kShiftRight ? Qt::Key_Shift : Qt::Key_Alt,
                      Qt::NoModifier, 0, symbol, 0);
        QCoreApplication::sendEvent(&target, &key);
    }
}

// The correction change made on the graph of a running log reaches the reading cycle at once:
// the records after it carry the new corrections as the rewritten ones do, and the settings the
// meter and the SPL window read hold them too.
TEST_F(LoggingEndToEnd, CorrectionChangeOnTheGraphReachesTheLaterRecords)
{
    StartLogInto(QStringLiteral("corrected.leq"));
    CLogPage& page = frame->View().LogPage();
    QWidget* graph = page.GraphWidget();
    ASSERT_NE(graph, nullptr);
    WhenShown<CChangeCorrection>([](CChangeCorrection& dialog) {
        dialog.LeqField()->SetValue(5.0);
        dialog.LevelField()->SetValue(10.0);
        dialog.accept();
    });
    PressRightHandKeys(*graph, true);
    QTest::mouseDClick(graph, Qt::LeftButton, Qt::NoModifier, graph->rect().center());
    PressRightHandKeys(*graph, false);

    const CLeqData& log = page.Log();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Header().leqCorrection == 5.0; }, 10000));
    EXPECT_EQ(log.Header().levelCorrection, 10.0);
    const SettingsRecord& settings = frame->View().Settings().Settings();
    EXPECT_EQ(settings.leqCorrection, 5.0);
    EXPECT_EQ(settings.levelCorrection, 10.0);

    // A record made after the change: its session Leq is the cycle's raw one plus the new
    // correction (the raw value stays until the next interval closes).
    const std::size_t changedAt = log.RecordCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.RecordCount() > changedAt + 1; }, 10000));
    const double sessionLeq = log.BroadbandRecord(log.RecordCount() - 1).sessionLeq;
    EXPECT_NEAR(sessionLeq, engine->State().sessionLeq + 5.0, 0.01);

    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    EXPECT_FALSE(engine->Logging());
}

// A log that starts over a zoomed page, here by the automatic restart, is drawn whole.
TEST_F(LoggingEndToEnd, NewLiveLogClearsTheZoomOfThePage)
{
    StartLogInto(QStringLiteral("zoomed.leq"));
    CLogPage& page = frame->View().LogPage();
    ASSERT_TRUE(page.Frame()->Zoom(0.0, 1.0));
    ASSERT_TRUE(page.IsZoomed());
    const std::string first = page.Log().Path();
    engine->Post(Notification::Of(NotificationId::LogRestartRequest));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Log().Path() != first; }, 10000));
    EXPECT_TRUE(engine->Logging());
    EXPECT_FALSE(page.IsZoomed());

    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    EXPECT_FALSE(engine->Logging());
}

// A log the level threshold starts while Level Meter & Log is open goes on undisturbed by its OK:
// the file the log writes keeps its name, reading is not restarted under it, and a changed
// correction reaches the log whole.
TEST_F(LoggingEndToEnd, LevelMeterAndLogOkLeavesALogStartedMeanwhile)
{
    SettingsRecord& settings = frame->View().Settings().Settings();
    const QString base = QDir(folder.path()).filePath(QStringLiteral("thr.leq"));
    SetFixedText(settings.logBaseName, base.toStdString());
    SetFixedText(settings.currentLogFile, base.toStdString());
    QFile(base).open(QIODevice::WriteOnly);  // the next log is numbered
    const double leqWarning = settings.leqWarningLevel;
    std::string runningName;
    WhenShown<CSPLLog>([&](CSPLLog& dialog) {
        settings.slowThreshold = 0.0;
        settings.autoStartOnThreshold = 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->Logging(); }, 10000));
        settings.autoStartOnThreshold = 0;
        runningName = GetFixedText(settings.currentLogFile);
        const CLeqData& log = frame->View().LogPage().Log();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.RecordCount() >= 2; }, 10000));
        dialog.Field(1037)->SetValue(leqWarning - 3.0);
        dialog.Field(1041)->SetValue(2.0);
        dialog.Field(1043)->SetValue(2.0);
        dialog.accept();
    });
    frame->Action(kCmdLevelMeterAndLog)->trigger();
    ASSERT_TRUE(engine->Logging());
    EXPECT_EQ(QFileInfo(QString::fromStdString(runningName)).fileName(),
              QStringLiteral("thr(1).leq"));
    EXPECT_EQ(GetFixedText(settings.currentLogFile), runningName);
    EXPECT_EQ(settings.leqWarningLevel, leqWarning - 3.0);

    // Reading went on: the log's clock runs on from where it was, never back to its start.
    const CLeqData& log = frame->View().LogPage().Log();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Header().leqCorrection == 2.0; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.RecordCount() >= 4; }, 10000));
    for (std::size_t i = 1; i < log.RecordCount(); ++i) {
        EXPECT_GT(log.RecordTime(i), log.RecordTime(i - 1)) << i;
    }
    EXPECT_EQ(settings.leqCorrection, 2.0);

    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    EXPECT_FALSE(engine->Logging());
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
    EXPECT_EQ(QFileInfo(QString::fromStdString(frame->View().LogPage().Log().Path())).fileName(),
              QStringLiteral("thr(1).leq"));
}

// A British log measures with Fast; the Integration list says so during the log and after it.
TEST_F(LoggingEndToEnd, IntegrationListShowsTheFastThatAGuidelineLogForces)
{
    QComboBox* integration = frame->MeterToolbar().IntegrationList();
    const int slow = integration->findData(0);
    integration->setCurrentIndex(slow);
    Q_EMIT integration->activated(slow);
    ASSERT_EQ(frame->View().Settings().Settings().timeWeightingFast, 0);
    frame->View().CurrentInfo().guideline = kGuidelineBritish;
    frame->View().RefreshLogInformation();  // the page shows it, so its Apply keeps it
    StartLogInto(QStringLiteral("british.leq"));
    EXPECT_EQ(integration->currentText(), QStringLiteral(" F"));
    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    EXPECT_FALSE(engine->Logging());
    EXPECT_EQ(integration->currentText(), QStringLiteral(" F"));
    EXPECT_EQ(frame->View().Settings().Settings().timeWeightingFast, 1);
    frame->View().CurrentInfo().guideline = kGuidelineGeneric;
    frame->View().RefreshLogInformation();
}

// Cancel takes nothing the dialog showed, and stores the settings as they stood (with the
// user's own device, never the demo's).
TEST_F(LoggingEndToEnd, CancelledStartLoggingStoresTheSettingsWithoutTheDialogsFields)
{
    sink.errors.clear();  // a folder an earlier test left in the settings is gone
    SettingsRecord& settings = frame->View().Settings().Settings();
    settings.leqWarningLevel = 97.5;  // changed since the settings were last stored
    const std::string kept = folder.filePath(QStringLiteral("kept.leq")).toStdString();
    SetFixedText(settings.logBaseName, kept);
    SetFixedText(settings.currentLogFile, kept);
    settings.schedulerEnabled = 0;
    const SettingsRecord before = settings;
    const auto stored = [] {
        CSecretStore secrets;
        CSettingsStore store(secrets, nullptr);
        store.LoadDefaults();
        return store.Settings();
    };
    const std::uint32_t storedAddress = stored().deviceAddress[0];
    WhenShown<CStartLogDlg>([this](CStartLogDlg& dialog) {
        dialog.SetFileName(folder.filePath(QStringLiteral("cancelled.leq")));
        dialog.Check(1147)->setChecked(true);
        dialog.Check(1176)->setChecked(true);
        dialog.RestartHours()->SetValue(2);
        dialog.reject();
    });
    frame->MeterToolbar().StartButton()->click();
    EXPECT_FALSE(engine->Logging());
    EXPECT_EQ(std::memcmp(&before, &settings, sizeof before), 0);
    const SettingsRecord saved = stored();
    EXPECT_DOUBLE_EQ(saved.leqWarningLevel, 97.5);
    EXPECT_EQ(GetFixedText(saved.logBaseName), kept);
    EXPECT_EQ(saved.schedulerEnabled, 0);
    EXPECT_EQ(saved.nameAndStartupFlags & kFlagAppendEvent,
              before.nameAndStartupFlags & kFlagAppendEvent);
    EXPECT_EQ(saved.restartInterval, before.restartInterval);
    EXPECT_EQ(saved.deviceAddress[0], storedAddress);  // not the demo device's
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
    settings.leqWarningLevel = 100.0;
}

// The title names what the log page shows: a start that fails after closing the loaded log
// leaves no name behind, and a restart into a numbered file names the new file.
TEST_F(LoggingEndToEnd, TitleNamesTheShownLogAfterAFailedStartAndARestart)
{
    StartLogInto(QStringLiteral("earlier.leq"));
    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    ASSERT_TRUE(frame->windowTitle().startsWith(QStringLiteral("earlier - ")));
    test::LeqFixtureBuilder builder(0x90182743);
    builder.Add({});
    const std::string shown =
        builder.WriteTo(folder.filePath(QStringLiteral("shown.leq")).toStdString());
    sink.errors.clear();
    ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(shown), "failed"));
    ASSERT_TRUE(frame->windowTitle().startsWith(QStringLiteral("shown - ")));

    // A folder that exists but where no file can be made, not even by root.
    const QString blocked = QStringLiteral("/proc/blocked.leq");
    WhenShown<CStartLogDlg>([blocked](CStartLogDlg& dialog) {
        dialog.SetFileName(blocked);
        dialog.accept();
    });
    frame->MeterToolbar().StartButton()->click();
    EXPECT_FALSE(engine->Logging());
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Untitled - ")))
        << frame->windowTitle().toStdString();
    sink.errors.clear();

    StartLogInto(QStringLiteral("restart.leq"));
    frame->View().Settings().Settings().restartInterval = 2;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return frame->windowTitle().startsWith(QStringLiteral("restart(1) - ")); }, 15000))
        << frame->windowTitle().toStdString();
    frame->View().Settings().Settings().restartInterval = 86400;
    EXPECT_TRUE(engine->Logging());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return frame->View().LogPage().Log().RecordCount() > 0; }, 10000));
    const QString live = frame->windowTitle();
    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    EXPECT_FALSE(engine->Logging());
    EXPECT_EQ(frame->windowTitle(), live);  // the finished log is shown, under its own name
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
}

// While the scheduler waits, the status bar says when the log starts and stops; a running log
// takes the line away.
TEST_F(LoggingEndToEnd, StatusBarShowsTheScheduledTimesWhileTheSchedulerWaits)
{
    const QString path = folder.filePath(QStringLiteral("scheduled.leq"));
    const QTime start = QTime::currentTime().addSecs(3 * 3600);
    WhenShown<CStartLogDlg>([&](CStartLogDlg& dialog) {
        dialog.SetFileName(path);
        dialog.Check(1147)->setChecked(true);
        dialog.StartTime()->setTime(start);
        dialog.Check(1206)->setChecked(true);
        dialog.StopTime()->setTime(start.addSecs(5400));
        dialog.accept();
    });
    frame->MeterToolbar().StartButton()->click();
    EXPECT_FALSE(engine->Logging());  // it waits for its start time
    const auto* line = frame->findChild<QLabel*>(QStringLiteral("scheduleStatus"));
    ASSERT_NE(line, nullptr);
    const QString expected = QStringLiteral("Scheduled %1 - %2")
                                 .arg(start.toString(QStringLiteral("HH:mm:ss")),
                                      start.addSecs(5400).toString(QStringLiteral("HH:mm:ss")));
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), expected);
    QTest::qWait(1200);  // the scheduler's checks keep it
    EXPECT_EQ(line->text(), expected);

    WhenShown<CStartLogDlg>([&](CStartLogDlg& dialog) {
        dialog.Check(1147)->setChecked(false);
        dialog.accept();
    });
    frame->MeterToolbar().StartButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->Logging(); }, 10000));
    EXPECT_FALSE(line->isVisible());
    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    EXPECT_FALSE(engine->Logging());
    EXPECT_FALSE(line->isVisible());
}

// Browse starts in the folder of the log last written when no file is named yet.
TEST_F(LoggingEndToEnd, BrowseStartsInTheFolderOfTheCurrentLog)
{
    SettingsRecord& settings = frame->View().Settings().Settings();
    SetFixedText(settings.logBaseName, "");
    SetFixedText(settings.currentLogFile,
                 folder.filePath(QStringLiteral("last.leq")).toStdString());
    QString startedIn;
    WhenShown<CStartLogDlg>([&startedIn](CStartLogDlg& dialog) {
        QTimer::singleShot(100, [&startedIn, &dialog] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (files != nullptr) {
                startedIn = files->directory().absolutePath();
                files->reject();
            }
            QTimer::singleShot(0, &dialog, &QDialog::reject);
        });
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("&Browse")) {
                button->click();
            }
        }
    });
    frame->MeterToolbar().StartButton()->click();
    EXPECT_EQ(startedIn, QDir(folder.path()).absolutePath());
}

}  // namespace
}  // namespace quorvant
