// The main window on the simulated device: commands by state, titles, loaded logs, the meter.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstddef>

#include "DemoDeviceFixture.h"
#include "LeqFixtureBuilder.h"
#include "RecordingSink.h"
#include "WhenShown.h"
#include "app/dialogs/CNorvexDeviceDlg.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/shell/CLogInfoFrame.h"
#include "app/shell/CLogPage.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMeterToolbar.h"
#include "app/shell/CStatusPane.h"
#include "core/FixedText.h"
#include "display/CHoverToggleButton.h"
#include "display/CVUDlg.h"
#include "display/graph/CLogFrame.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "monitor/CMonitorEngine.h"
#include "settings/CSecretStore.h"
#include "settings/CSettingsStore.h"

namespace quorvant {
namespace {

// The builder's logs carry this version word, stored lowest byte first as 43 27 18 90. The
// damaged-log cases rely on that order: they change the first byte to make another version, and
// use the first two bytes alone as a file too short to be a log.
constexpr std::uint32_t kCurrentVersion = 0x90182743;

// Each test gets its own temporary folder, a sink that records errors, warnings and questions
// instead of showing them, and a main window already started on the simulated device. Tests write
// a log into the folder, drive the window through its view or its actions, and then read back the
// title, panes, actions and sink. Saved settings outlive a window, so a test that changes a stored
// value has to put it back before it ends.
class MainWindow : public test::DemoDeviceFixture {
protected:
    // The link is a local, so the pointer given to Start is valid only until this method returns.
    // The tests that replace the window repeat these steps with a link of their own.
    void SetUp() override
    {
        frame = std::make_unique<CMainFrame>(&sink);
        const SessionDeviceLink link = Link();
        frame->Start(QString(), &link);
    }
    // Runs before the members are destroyed, so the view is shut down while the window and sink
    // still exist. A test may already have called Shutdown on the same view, so a second call has
    // to be harmless, and a test that resets the frame must put a new one in its place.
    void TearDown() override { frame->View().Shutdown(); }

    // Writes a log whose records have the times 0 to records - 1 and returns its full path; 40
    // records thus end at time 39. A count of 0 gives a file with a header and log information but
    // no record, which the view refuses to load.
    std::string WriteLog(const QString& name, int records, bool weather,
                         std::int32_t guideline = kGuidelineGeneric)
    {
        test::LeqFixtureBuilder builder(kCurrentVersion);
        // The guideline is written at its byte offset inside the log information, so this follows
        // LogInfoRecord if its layout changes.
        builder.InfoI32(offsetof(LogInfoRecord, guideline), guideline);
        if (weather) {
            builder.Flags(kLogFlagWeather);
        }
        for (int i = 0; i < records; ++i) {
            test::FixtureRecord record;
            record.time = static_cast<std::uint32_t>(i);
            builder.Add(record);
        }
        return builder.WriteTo(QDir(folder.path()).filePath(name).toStdString());
    }
    // The action is dereferenced unchecked, so the command must be one for which the window has an
    // action.
    bool Enabled(int command) const { return frame->Action(command)->isEnabled(); }
    // The page's scale is saved when the window goes; later windows of this test program must
    // start from the automatic scale again.
    void RestoreAutomaticScale()
    {
        // -1 stands for the automatic setting in both the top and the range.
        frame->View().LogPage().SetScaleTop(-1);
        frame->View().LogPage().SetScaleRange(-1);
    }

    // Members are destroyed in reverse order, so the frame goes first, while the sink it holds a
    // pointer to is still alive. Keep the frame last.
    QTemporaryDir folder;
    test::RecordingSink sink;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainWindow, LoadedLogEnablesItsCommandsAndTitlesTheWindow)
{
    // The state before any log is loaded, so that the checks after loading show a change and not a
    // value that was there from the start.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Untitled - Quorvant"));
    EXPECT_TRUE(Enabled(kCmdViewLog));
    EXPECT_FALSE(Enabled(kCmdCloseLog));
    EXPECT_FALSE(Enabled(kCmdExportLog));
    EXPECT_TRUE(frame->Action(kCmdSlaveMode)->isChecked());

    const std::string path = WriteLog(QStringLiteral("Hall 3.leq"), 5, true);
    ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(path), "failed"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Hall 3 - Quorvant"));
    EXPECT_TRUE(Enabled(kCmdCloseLog));
    EXPECT_TRUE(Enabled(kCmdExportLog));
    EXPECT_TRUE(Enabled(kCmdIncludeWeather));

    // Export depends on the page in front as well as on the log, while Close Log depends on the
    // log alone. Switching tabs therefore has to refresh the commands even though the log stays
    // the same.
    frame->View().Tabs().setCurrentIndex(CMainView::kLogInfoPage);
    EXPECT_FALSE(Enabled(kCmdExportLog));
    EXPECT_TRUE(Enabled(kCmdCloseLog));
    // A shown log makes the Log Information page read-only.
    EXPECT_FALSE(frame->View().LogInfoPage().EventField()->isEnabled());
    EXPECT_FALSE(frame->View().LogInfoPage().RestoreButton()->isEnabled());

    // Triggering runs the connected slots before it returns, so the results can be checked at once
    // without waiting for events.
    frame->Action(kCmdCloseLog)->trigger();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Untitled - Quorvant"));
    EXPECT_FALSE(Enabled(kCmdCloseLog));
    EXPECT_TRUE(frame->View().LogInfoPage().EventField()->isEnabled());
}

TEST_F(MainWindow, LoadFailuresTellWhy)
{
    // A well-formed log without records has a message of its own, which replaces the caller's text
    // instead of being added to it.
    const std::string empty = WriteLog(QStringLiteral("empty.leq"), 0, false);
    EXPECT_FALSE(frame->View().LoadLogForViewing(QString::fromStdString(empty),
                                                 "Failed to open the logfile!"));
    const QString garbage = QDir(folder.path()).filePath(QStringLiteral("garbage.leq"));
    test::WriteBytes(garbage.toStdString(), {1, 2, 3});
    // Dropping a file supplies its own opening sentence, and the reason follows after a blank
    // line. Three bytes are too few to hold even the version word.
    frame->View().DropFiles({garbage});
    // An assertion that ends the test here, because the next lines index both entries.
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[0], "The logfile contained no data!");
    EXPECT_EQ(sink.errors[1],
              "Failed to open the dropped logfile!\n\nThe file is not a level log.");
    EXPECT_FALSE(Enabled(kCmdCloseLog));
}

// A damaged log is refused with the reason after the usual message, and the title no longer
// names the log that was shown before it.
TEST_F(MainWindow, DamagedLogSaysWhyAndLeavesTheWindowUntitled)
{
    const std::string good = WriteLog(QStringLiteral("good.leq"), 5, false);
    std::vector<std::uint8_t> whole;
    {
        test::LeqFixtureBuilder builder(kCurrentVersion);
        // One record is enough: the cases below cut or change the parts that come before it.
        builder.Add({});
        whole = builder.Bytes();
    }
    // The count must not exceed the size of the whole log, since the range is taken without a
    // check.
    const auto firstBytes = [&](std::size_t count) {
        return std::vector<std::uint8_t>(whole.begin(), whole.begin() + count);
    };
    std::vector<std::uint8_t> newer = whole;
    // The lowest byte comes first in the file, so replacing 0x43 with 0x99 turns 0x90182743 into
    // 0x90182799, the number quoted in the expected message.
    newer[0] = 0x99;  // 0x90182799
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"header.leq", firstBytes(30), "The file is cut off inside its header."},
        {"info.leq", firstBytes(sizeof(LogHeader) + 100),
         "The file is cut off inside its log information."},
        {"newer.leq", newer,
         "The file is a level log of version 90182799, which this program cannot read."},
        {"notes.leq",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
         "The file is not a level log."},
        {"tiny.leq", {0x43, 0x27}, "The file is not a level log."},
    };
    // The good log is loaded again before each case. Without that, the title would still be
    // "Untitled" from the previous case and the check that a failed load clears it would prove
    // nothing.
    for (const auto& c : cases) {
        ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(good), "failed"));
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("good - Quorvant"));
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        test::WriteBytes(path.toStdString(), c.bytes);
        // Cleared so that the count of one below belongs to this case alone.
        sink.errors.clear();
        EXPECT_FALSE(frame->View().LoadLogForViewing(path, "Failed to open the logfile!"));
        ASSERT_EQ(sink.errors.size(), 1u) << c.name;
        EXPECT_EQ(sink.errors[0], std::string("Failed to open the logfile!\n\n") + c.reason)
            << c.name;
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Untitled - Quorvant")) << c.name;
        EXPECT_FALSE(Enabled(kCmdCloseLog)) << c.name;
    }
    // A missing file takes the same form of message, with a reason that differs from the one for
    // unreadable contents.
    sink.errors.clear();
    EXPECT_FALSE(frame->View().LoadLogForViewing(folder.filePath(QStringLiteral("absent.leq")),
                                                 "Failed to open the logfile!"));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0], "Failed to open the logfile!\n\nThe file cannot be read.");
}

// A log cut off inside its last record opens without it, and the user is told how much of the
// file was left out.
TEST_F(MainWindow, LogCutInMidRecordOpensWithANotice)
{
    test::LeqFixtureBuilder builder(kCurrentVersion);
    for (int i = 0; i < 4; ++i) {
        test::FixtureRecord record;
        record.time = static_cast<std::uint32_t>(i);
        builder.Add(record);
    }
    // The 23 filler bytes are fewer than a record needs, so they count as the start of a fifth
    // one. The four whole records load, and 23 is the number the notice must give.
    builder.Trailing(std::vector<std::uint8_t>(23, 0x41));
    const std::string path =
        builder.WriteTo(folder.filePath(QStringLiteral("cut.leq")).toStdString());
    ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(path), "failed"));
    EXPECT_EQ(frame->View().LogPage().Log().RecordCount(), 4u);
    // A cut tail is a warning and not an error: loading succeeds and the title names the log.
    EXPECT_TRUE(sink.errors.empty());
    ASSERT_EQ(sink.warnings.size(), 1u);
    EXPECT_EQ(
        sink.warnings[0],
        "The logfile ends inside a record (it was cut off): the last 23 bytes were left out.");
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("cut - Quorvant"));

    // The sink is not cleared here, so a count that stays at one shows that a whole log adds no
    // warning.
    const std::string whole = WriteLog(QStringLiteral("whole.leq"), 4, false);
    ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(whole), "failed"));
    EXPECT_EQ(sink.warnings.size(), 1u);  // nothing left out, nothing said
}

TEST_F(MainWindow, SlaveModeGovernsTheWeightingChoice)
{
    // Slave mode is on at the start, which locks the weighting list but leaves the integration
    // list free. Switching it off unlocks the weighting.
    EXPECT_FALSE(frame->MeterToolbar().WeightingList()->isEnabled());
    EXPECT_TRUE(frame->MeterToolbar().IntegrationList()->isEnabled());
    frame->Action(kCmdSlaveMode)->trigger();
    EXPECT_FALSE(frame->Action(kCmdSlaveMode)->isChecked());
    EXPECT_TRUE(frame->MeterToolbar().WeightingList()->isEnabled());
}

TEST_F(MainWindow, CorrectionToggleShowsItsStatusPane)
{
    // The starting state is read rather than assumed, as it comes from the settings. If it is on,
    // the pane must go from "On" to "Off" after the trigger, otherwise the other way round.
    const bool shown = frame->Action(kCmdShowCorrectedReading)->isChecked();
    EXPECT_EQ(frame->PaneText(61503), shown ? QStringLiteral("Show Correction: On")
                                            : QStringLiteral("Show Correction: Off"));
    EXPECT_EQ(frame->PaneText(61515), QStringLiteral("Email Sent: 0 Fail: 0"));
    frame->Action(kCmdShowCorrectedReading)->trigger();
    EXPECT_EQ(frame->Action(kCmdShowCorrectedReading)->isChecked(), !shown);
    // Two actions stand for the same setting, so triggering one has to move the check mark of
    // both.
    EXPECT_EQ(frame->Action(kCmdShowCorrection)->isChecked(), !shown);
    EXPECT_EQ(frame->PaneText(61503), shown ? QStringLiteral("Show Correction: Off")
                                            : QStringLiteral("Show Correction: On"));
}

TEST_F(MainWindow, MeterMovesWithTheSimulatedDevice)
{
    frame->show();
    CMonitorEngine* engine = frame->View().Engine();
    ASSERT_NE(engine, nullptr);
    // Waiting this way keeps the event loop running, so readings can arrive. It ends as soon as
    // eight are processed and gives up after 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->ReadingsProcessed() >= 8; }, 10000));
    const VuMeterState& state = frame->Meter().State();
    // The simulated levels vary, so the checks ask just for values well above zero, not for exact
    // ones.
    EXPECT_GT(state.lmax, 20.0);
    EXPECT_GT(state.leq, 20.0);
    EXPECT_GT(state.bars[VuMeterState::kBarLevel1], 20.0);
    test::SaveScreenshotIfAsked(*frame);
}

TEST_F(MainWindow, ExportWritesTheShownLogOrSaysItFailed)
{
    const std::string path = WriteLog(QStringLiteral("export.leq"), 4, false);
    ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(path), "failed"));
    const QString text = QDir(folder.path()).filePath(QStringLiteral("export.txt"));
    ASSERT_TRUE(frame->View().ExportTo(text, false));
    QFile written(text);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The export closes with an ";END" line. Trimming removes the line break after it, so the
    // check does not depend on the line ending.
    EXPECT_TRUE(written.readAll().trimmed().endsWith(";END"));
    EXPECT_TRUE(sink.errors.empty());

    // The folder does not exist, so the file cannot be created; the failure must reach the user
    // through the sink as well as the return value.
    EXPECT_FALSE(frame->View().ExportTo(QStringLiteral("/nonexistent-folder/x.txt"), false));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back(), "Failed to export logfile! ");
}

// Runs the export command, choosing `path` in its save dialog; the number of lines written.
int ExportThroughTheCommand(CMainFrame& frame, const QString& path)
{
    // The trigger below does not return until the save dialog closes. The timer is therefore set
    // first, and fires inside the dialog's own event loop, where the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        // accept is a protected slot of QFileDialog, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    frame.Action(kCmdExportLog)->trigger();
    QFile written(path);
    // -1 means there is no file under exactly this path. That differs from an empty file, which
    // gives 0, and also happens when the command saved under a changed name.
    return written.open(QIODevice::ReadOnly) ? written.readAll().count('\n') : -1;
}

TEST_F(MainWindow, ZoomedByMouseExportAsksAndExportsOnlyTheZoomedArea)
{
    const std::string log = WriteLog(QStringLiteral("zoom.leq"), 1200, false);
    ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(log), "failed"));
    // The line count of the full export is the measure for both zoomed exports further down.
    const int whole = ExportThroughTheCommand(*frame, folder.filePath(QStringLiteral("whole.txt")));
    EXPECT_TRUE(sink.questions.empty());  // not zoomed: nothing to ask

    QWidget* graph = frame->View().LogPage().GraphWidget();
    // A fixed size followed by a grab forces a layout and a paint, so the plot rectangle read next
    // is up to date.
    graph->resize(1000, 600);
    graph->grab();
    const PixelRect p = frame->View().LogPage().Frame()->PlotRect();
    // The drag runs from a quarter to half of the plot's width, so it covers a quarter of the time
    // axis: about 300 of the 1200 records.
    const QPoint from(p.left + p.Width() / 4, p.top + 20);
    const QPoint to(p.left + p.Width() / 2, p.top + 200);
    QTest::mousePress(graph, Qt::LeftButton, {}, from);
    // The move is built by hand so that it reports the left button as held while naming no button
    // as changed, which is how a drag looks to a widget.
    QMouseEvent move(QEvent::MouseMove, to, graph->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(graph, &move);
    QTest::mouseRelease(graph, Qt::LeftButton, {}, to);
    ASSERT_TRUE(frame->View().LogPage().IsZoomed());

    sink.answer = true;
    const int zoomed = ExportThroughTheCommand(*frame, folder.filePath(QStringLiteral("zoom.txt")));
    // Exactly one question: the first export, made before zooming, must not have asked.
    ASSERT_EQ(sink.questions.size(), 1u);
    EXPECT_EQ(sink.questions.back(),
              "Do you only want to export the zoomed area?\n\nSelect No if "
              "you want to export the whole log.");
    EXPECT_GT(zoomed, 0);
    // Half of the full count leaves room for header lines and for rounding at the edges of the
    // zoom.
    EXPECT_LT(zoomed, whole / 2);  // about a quarter of the log

    sink.answer = false;  // No: the whole log after all
    EXPECT_EQ(ExportThroughTheCommand(*frame, folder.filePath(QStringLiteral("all.txt"))), whole);
    RestoreAutomaticScale();
}

// A name typed without an extension gets ".txt"; one with its own extension keeps it.
TEST_F(MainWindow, ExportAddsTheTextExtensionToANameWithoutOne)
{
    const std::string log = WriteLog(QStringLiteral("named.leq"), 3, false);
    ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(log), "failed"));
    // -1 is the expected result here: nothing exists under the bare name, because the command
    // wrote "report.txt" instead.
    EXPECT_EQ(ExportThroughTheCommand(*frame, folder.filePath(QStringLiteral("report"))), -1);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("report.txt"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("report"))));
    EXPECT_GT(ExportThroughTheCommand(*frame, folder.filePath(QStringLiteral("report.csv"))), 0);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("report.csv.txt"))));
    EXPECT_TRUE(sink.errors.empty());
}

// View Log opens its file dialog in the folder of the log on show.
TEST_F(MainWindow, ViewLogStartsInTheFolderOfTheShownLog)
{
    // A second folder, apart from the fixture's own, so the dialog can hardly start there by
    // chance.
    QTemporaryDir other;
    test::LeqFixtureBuilder builder(kCurrentVersion);
    // The log needs at least one record, or loading it would be refused.
    builder.Add({});
    const std::string log =
        builder.WriteTo(QDir(other.path()).filePath(QStringLiteral("a.leq")).toStdString());
    ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(log), "failed"));
    QString startedIn;
    // Set before the trigger because the dialog blocks it. The lambda notes the folder and then
    // cancels, so no other log is loaded.
    QTimer::singleShot(0, [&startedIn] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        startedIn = dialog->directory().absolutePath();
        dialog->reject();
    });
    frame->Action(kCmdViewLog)->trigger();
    EXPECT_EQ(startedIn, QDir(other.path()).absolutePath());
}

// Start and Stop Logging sit in the File menu with shortcuts and follow the toolbar's rules.
TEST_F(MainWindow, StartAndStopLoggingAreFileMenuCommands)
{
    QAction* start = frame->Action(kCmdStartLogging);
    QAction* stop = frame->Action(kCmdStopLogging);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(stop, nullptr);
    const QMenu* file = nullptr;
    for (QAction* entry : frame->menuBar()->actions()) {
        // The text includes the ampersand that marks the menu's access key, so the comparison must
        // contain it too.
        if (entry->text() == QStringLiteral("&File")) {
            file = entry->menu();
        }
    }
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(start));
    EXPECT_TRUE(file->actions().contains(stop));
    EXPECT_FALSE(start->shortcut().isEmpty());
    EXPECT_FALSE(stop->shortcut().isEmpty());
    EXPECT_NE(start->shortcut(), stop->shortcut());
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    bool asked = false;
    // The handler is set up before the trigger, so that it can fill in and accept the dialog as
    // soon as it appears. The flag shows that the dialog really came up.
    test::WhenShown<CStartLogDlg>([&](CStartLogDlg& dialog) {
        asked = true;
        dialog.SetFileName(folder.filePath(QStringLiteral("menu.leq")));
        dialog.accept();
    });
    start->trigger();
    EXPECT_TRUE(asked);
    // The log starts once the device has told its weighting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->View().IsLogging(); }, 10000));
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    // Gives "yes" to any question that stopping puts to the sink, so the log does end.
    sink.answer = true;
    stop->trigger();
    EXPECT_FALSE(frame->View().IsLogging());
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
}

// Picks `value` in one of the toolbar's scale lists as a user does.
void Choose(QComboBox* list, int value)
{
    // The entry is looked up by its stored value, not by its text. A missing value gives -1 and
    // ends this helper, though not the test that called it.
    const int index = list->findData(value);
    ASSERT_GE(index, 0) << value;
    list->setCurrentIndex(index);
    // Changing the index in code does not emit activated, which QComboBox sends for a user's
    // choice. It is emitted by hand so that slots waiting for a user's choice run.
    Q_EMIT list->activated(index);
}

TEST_F(MainWindow, LogPageDrawsTheLoadedLogUntilItIsClosed)
{
    frame->resize(1000, 700);
    frame->show();
    CLogPage& page = frame->View().LogPage();
    ASSERT_NE(page.GraphWidget(), nullptr);
    // A picture of the graph without a log, to compare with the one drawn after loading.
    const QImage empty = page.GraphWidget()->grab().toImage();

    const std::string path = WriteLog(QStringLiteral("shown.leq"), 40, false);
    ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(path), "failed"));
    const QImage loaded = page.GraphWidget()->grab().toImage();
    EXPECT_NE(loaded, empty);
    EXPECT_EQ(page.Log().RecordCount(), 40u);
    // The curves reached the last record of the file.
    EXPECT_EQ(page.Frame()->LastVisibleRecordTime(), 39);

    frame->Action(kCmdCloseLog)->trigger();
    EXPECT_EQ(page.Log().RecordCount(), 0u);
    // Compared with the loaded picture and not with the empty one: it is enough that the curves
    // are gone.
    EXPECT_NE(page.GraphWidget()->grab().toImage(), loaded);
    // -1 is the answer when no record is drawn.
    EXPECT_EQ(page.Frame()->LastVisibleRecordTime(), -1);
}

// The four read-out panes: time, Leq, the period Leq or Lmax, LCpeak.
constexpr int kReadoutPanes[] = {61500, 61501, 61502, 61516};

TEST_F(MainWindow, ReadoutPanesClearWhenTheMouseLeavesTheGraphOrTheLogCloses)
{
    frame->resize(1000, 700);
    frame->show();
    CLogPage& page = frame->View().LogPage();
    const std::string path = WriteLog(QStringLiteral("read.leq"), 40, false);
    ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(path), "failed"));
    QWidget* graph = page.GraphWidget();
    ASSERT_NE(graph, nullptr);
    graph->grab();  // lays the plot out
    const auto pointAtTheMiddle = [&] {
        const QPointF at(graph->width() / 2.0, graph->height() / 2.0);
        // No button is held, so this is plain pointing and not the start of a zoom.
        QMouseEvent move(QEvent::MouseMove, at, graph->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(graph, &move);
    };
    const auto allEmpty = [&] {
        for (const int pane : kReadoutPanes) {
            if (!frame->PaneText(pane).isEmpty()) {
                return false;
            }
        }
        return true;
    };

    // The panes must first show something, or finding them empty afterwards would mean nothing.
    pointAtTheMiddle();
    EXPECT_FALSE(frame->PaneText(61500).isEmpty());
    EXPECT_FALSE(frame->PaneText(61501).isEmpty());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(graph, &leave);
    EXPECT_TRUE(allEmpty());

    // Filled again, and no leave event follows this time, so closing the log has to clear the
    // panes by itself.
    pointAtTheMiddle();
    ASSERT_FALSE(allEmpty());
    frame->Action(kCmdCloseLog)->trigger();
    EXPECT_TRUE(allEmpty());
}

TEST_F(MainWindow, ToolbarScaleAndLogPageScaleFollowEachOther)
{
    frame->show();
    CMeterToolbar& toolbar = frame->MeterToolbar();
    CLogPage& page = frame->View().LogPage();
    Choose(toolbar.ScaleTopList(), 60);
    Choose(toolbar.ScaleRangeList(), 80);
    // Both values are still as chosen, because no drawing has happened since. The grab below draws
    // the graph, and that is when the range is limited: 60 - 80 would end at -20 dB, so the range
    // becomes 60 and the bottom 0.
    EXPECT_EQ(page.Frame()->Settings().scaleTop, 60);
    EXPECT_EQ(page.Frame()->Settings().scaleRange, 80);

    // A range that would reach below 0 dB is cut back, and the toolbar shows what is in force.
    page.GraphWidget()->grab();
    EXPECT_DOUBLE_EQ(page.Frame()->BottomDb(), 0.0);
    EXPECT_EQ(page.Frame()->Settings().scaleRange, 60);
    // The correction travels back from the page to the toolbar, so the two do not disagree.
    EXPECT_EQ(toolbar.ScaleRangeList()->currentData().toInt(), 60);
    RestoreAutomaticScale();
}

// From a 640-pixel window to full HD every control of the meter toolbar stays in view inside the
// window (never behind the bar's overflow button), and the status panes that show a text never
// cover one another or their text.
TEST_F(MainWindow, ToolbarsAndStatusPanesFitFrom640PixelsToFullHd)
{
    frame->show();
    // The sizes and positions below mean something once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CMeterToolbar& toolbar = frame->MeterToolbar();
    const QList<QWidget*> controls = {toolbar.StartButton(),     toolbar.StopButton(),
                                      toolbar.ElapsedField(),    toolbar.WeightingList(),
                                      toolbar.IntegrationList(), toolbar.ScaleTopList(),
                                      toolbar.ScaleRangeList()};
    for (const int width : {640, 800, 1024, 1920}) {
        frame->resize(width, 600);
        // Lets the resize and the layouts it sets off finish before anything is measured.
        QApplication::processEvents();
        // A window cannot shrink below its minimum size, so this fails if the contents demand more
        // than 640 pixels.
        ASSERT_EQ(frame->width(), width);
        for (QWidget* control : controls) {
            EXPECT_TRUE(control->isVisibleTo(frame.get())) << width;
            // Positions are mapped into the window's coordinates, since a control's own position
            // is relative to its parent.
            const QRect inFrame(control->mapTo(frame.get(), QPoint(0, 0)), control->size());
            EXPECT_LE(inFrame.right(), width) << width;
        }
        std::vector<QRect> panes;
        for (const CStatusPane* pane : frame->statusBar()->findChildren<CStatusPane*>()) {
            if (pane->text().isEmpty()) {
                continue;
            }
            EXPECT_GE(pane->width(), pane->fontMetrics().horizontalAdvance(pane->text()))
                << pane->text().toStdString() << " at " << width;
            const QRect rect(pane->mapTo(frame.get(), QPoint(0, 0)), pane->size());
            EXPECT_LE(rect.right(), width) << width;
            // Each pane is compared with those already collected, so every pair is checked once.
            for (const QRect& other : panes) {
                EXPECT_FALSE(rect.intersects(other))
                    << pane->text().toStdString() << " at " << width;
            }
            panes.push_back(rect);
        }
        // Guards against the loop passing because it found no pane with a text.
        EXPECT_GE(panes.size(), 2u);
    }
    // With room enough, the meter toolbar is one row again.
    EXPECT_FALSE(toolbar.TwoRows());
}

TEST_F(MainWindow, LogPageKeepsItsScaleAndTheCurrentLogInformationAcrossSessions)
{
    Choose(frame->MeterToolbar().ScaleTopList(), 100);
    // Changed directly in the view's current information, without loading a log, because this is
    // the copy that must survive to the next session.
    frame->View().CurrentInfo().guideline = kGuidelineBritish;
    frame->View().Shutdown();
    // The old window is gone before the new one is made, so the new one can learn the values only
    // from what was saved.
    frame.reset();

    frame = std::make_unique<CMainFrame>(&sink);
    const SessionDeviceLink link = Link();
    frame->Start(QString(), &link);
    EXPECT_EQ(frame->View().LogPage().Frame()->Settings().scaleTop, 100);
    EXPECT_EQ(frame->MeterToolbar().ScaleTopList()->currentData().toInt(), 100);
    EXPECT_EQ(frame->View().CurrentInfo().guideline, kGuidelineBritish);
    // Both values are stored between sessions, so they are put back for the tests that follow.
    frame->View().CurrentInfo().guideline = kGuidelineGeneric;
    RestoreAutomaticScale();
}

TEST_F(MainWindow, MeterWarnsByLCpeakUnderTheBritishGuidelines)
{
    const SettingsRecord& settings = frame->View().Settings().Settings();
    EXPECT_DOUBLE_EQ(frame->Meter().State().firstWarning, settings.lmaxWarningLevel);
    // Both British guidelines move the first warning from the Lmax level to the LCpeak level,
    // while the Leq warning stays the same.
    for (std::int32_t guideline : {kGuidelineBritish, kGuidelineBritishIndustrial}) {
        const std::string path = WriteLog(QStringLiteral("uk.leq"), 3, false, guideline);
        ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(path), "failed"));
        EXPECT_DOUBLE_EQ(frame->Meter().State().firstWarning, settings.lcPeakWarningLevel);
        EXPECT_DOUBLE_EQ(frame->Meter().State().leqWarning, settings.leqWarningLevel);
    }
    // With the log closed its guideline no longer counts, and the meter goes back to warning by
    // Lmax.
    frame->Action(kCmdCloseLog)->trigger();
    EXPECT_DOUBLE_EQ(frame->Meter().State().firstWarning, settings.lmaxWarningLevel);
}

TEST_F(MainWindow, DemoDeviceIsNeverSavedAsTheUsersDevice)
{
    // Shutting down comes first, so that anything the session saves on its way out is already
    // stored when the second store is read.
    frame->View().Shutdown();
    CSecretStore secrets;
    CSettingsStore saved(secrets, nullptr);
    saved.LoadDefaults();
    EXPECT_EQ(saved.DevicePort(), CSettingsStore::kDefaultDevicePort);
    // An address of 0 means that no device is set; the test of a start without a device stores the
    // same value to make the program ask.
    EXPECT_EQ(saved.Settings().deviceAddress[MeterSlot(saved.Settings())], 0u);
    // The running session still reads the simulated device.
    EXPECT_EQ(frame->View().Settings().DevicePort(), Link().port);
}

// The log last written is not on show when the program starts again: the title names none.
TEST_F(MainWindow, TitleNamesNoLogAfterTheProgramStartsAgain)
{
    const std::string last = WriteLog(QStringLiteral("last run.leq"), 3, false);
    // Imitates a previous run that wrote a log, by putting its path into both settings that hold a
    // log name.
    SetFixedText(frame->View().Settings().Settings().currentLogFile, last);
    SetFixedText(frame->View().Settings().Settings().logBaseName, last);
    frame->View().Shutdown();
    // The new window is built before the old one is destroyed by the assignment. The old view has
    // already been shut down by then.
    frame = std::make_unique<CMainFrame>(&sink);
    const SessionDeviceLink link = Link();
    frame->Start(QString(), &link);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Untitled - Quorvant"));
    // The title is checked again after a reading has come in, because a running session could
    // change it as well. Text after the name is allowed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->View().Engine()->ReadingsProcessed() > 0; }));
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Untitled - Quorvant")))
        << frame->windowTitle().toStdString();
}

TEST_F(MainWindow, ConfiguredDeviceStartsReadingWithoutAskingForOne)
{
    frame->show();
    // Gives a device dialog time to appear, if one were going to, before the check that none did.
    QTest::qWait(200);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->View().Engine()->ReadingsProcessed() > 0; }));
}

TEST(MainWindowWithoutDevice, StartAsksForTheDeviceAndShowsTheCorrectionState)
{
    {
        // Prepares the stored settings before the window exists: no device address and a hidden
        // correction. The block ends first, so the store is gone when the window starts.
        CSecretStore secrets;
        CSettingsStore stored(secrets, nullptr);
        stored.LoadDefaults();
        stored.Settings().deviceAddress[MeterSlot(stored.Settings())] = 0;
        stored.Settings().hideCorrection = 1;
        stored.SaveSettings();
    }
    test::RecordingSink sink;
    bool asked = false;
    // Registered before Start, which brings up the dialog. Rejecting it leaves the window without
    // a device.
    test::WhenShown<CNorvexDeviceDlg>([&](CNorvexDeviceDlg& dialog) {
        asked = true;
        dialog.reject();
    });
    CMainFrame frame(&sink);
    frame.show();
    frame.Start(QString(), nullptr);
    // hideCorrection is 1, so the pane must say "Off" from the start, without any toggle.
    EXPECT_EQ(frame.PaneText(61503), QStringLiteral("Show Correction: Off"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }, 5000));
    // The engine exists even without a device, but it has processed nothing.
    EXPECT_EQ(frame.View().Engine()->ReadingsProcessed(), 0u);
    EXPECT_TRUE(sink.errors.empty());
    // Put back before Shutdown, so that the hidden correction is not carried over to later tests.
    frame.View().Settings().Settings().hideCorrection = 0;
    // This test has no fixture, so it must shut the view down itself.
    frame.View().Shutdown();
}

TEST(WindowPlacement, RectangleWithoutWidthOrHeightIsIgnored)
{
    // The four numbers are left, top, right and bottom. {10, 10, 10, 600} has right equal to left
    // and so no width, and {10, 600, 800, 600} has bottom equal to top and so no height.
    EXPECT_TRUE(CMainFrame::IsUsablePlacement({10, 10, 800, 600}));
    EXPECT_FALSE(CMainFrame::IsUsablePlacement({10, 10, 10, 600}));
    EXPECT_FALSE(CMainFrame::IsUsablePlacement({10, 600, 800, 600}));
}

}  // namespace
}  // namespace quorvant
