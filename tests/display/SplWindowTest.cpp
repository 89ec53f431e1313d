// The SPL window as a window: keys, mouse, popup commands, stored settings, and its dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "SplWindowTestSupport.h"
#include "display/CRemLeqPanel.h"
#include "display/CRemainingLeqDlg.h"
#include "display/CSPLWndLayout.h"
#include "display/CZoomedWindow.h"
#include "display/GFloatSpinButton.h"
#include "display/GIntSpinButton.h"
#include "display/WindowPlacement.h"
#include "leq/CRemainingLEQ.h"
#include "settings/SettingsRecord.h"

namespace quorvant {
namespace {

// Fixture for tests that build a CZoomedWindow. A window takes its stored settings when it is
// constructed, as the tests without Show below rely on, so the store is emptied before each test
// as well as after it. Without that, a colour or place kept by one test would become the starting
// state of the next.
class SplWindow : public testing::Test {
protected:
    void SetUp() override { test::ForgetSplWindowSettings(); }
    void TearDown() override { test::ForgetSplWindowSettings(); }

    // A shown window whose peak-hold resets are counted.
    std::unique_ptr<CZoomedWindow> ShownWindow()
    {
        auto window = std::make_unique<CZoomedWindow>();
        SplWindowHooks hooks;
        // The lambda holds a pointer to the fixture, so the window must not outlive the test. The
        // tests keep the returned pointer as a local, which is destroyed before the fixture is.
        hooks.resetPeakHolds = [this](bool clearHistory) { resets.push_back(clearHistory); };
        window->SetHooks(hooks);
        window->Show(true);
        // EXPECT and not ASSERT: a fatal assertion returns without a value and so cannot stand in
        // a function that returns the window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // One entry for each reset the window asked for, in order; the value is the clearHistory flag
    // it passed. An empty vector therefore means that no reset was asked for.
    std::vector<bool> resets;
};

TEST_F(SplWindow, KeysRAndSWorkOnlyWhenPlain)
{
    auto window = ShownWindow();
    // Only release events are sent in this test, without a press before them, so the window has to
    // act when the key comes up.
    QTest::keyRelease(window.get(), Qt::Key_R, Qt::AltModifier);
    QTest::keyRelease(window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(resets.empty());
    QTest::keyRelease(window.get(), Qt::Key_R);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_FALSE(resets[0]);  // the held peaks only, not the history

    // A budget waiting for its threshold starts at once with S.
    CRemainingLEQ& budget = window->Remaining();
    // The last argument makes the budget wait for its threshold of 120. The interval of 80 added
    // below stays under it, so the budget is still stopped when S arrives.
    budget.Reset(600, 90.0, false, 120.0, true);
    budget.SetUserPeriod(60);
    budget.AddInterval(80.0, 1);
    ASSERT_FALSE(budget.Running());
    QTest::keyRelease(window.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_FALSE(budget.Running());
    QTest::keyRelease(window.get(), Qt::Key_S);
    EXPECT_TRUE(budget.Running());
    EXPECT_EQ(budget.WindowFill(), 0u);  // the user period starts anew
    EXPECT_EQ(budget.PerformanceTime(), 600u);
}

TEST_F(SplWindow, ResetButtonNeedsPressAndReleaseOnIt)
{
    auto window = ShownWindow();
    // The resize, the wait for events and the forced paint come before the rectangle is read, so
    // that the clicks aim at the button as it lies in a window of 800 by 600.
    window->resize(800, 600);
    QTest::qWait(50);
    window->repaint();
    const QRect button = window->ResetButtonRect();
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseMove(window.get(), button.center());
    EXPECT_TRUE(window->State().resetHovered);
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, button.center());
    ASSERT_EQ(resets.size(), 1u);
    // Five pixels up and left of the corner is just outside the button. The hover mark must go out
    // there, and the click that follows must leave the count at the one reset already made.
    QTest::mouseMove(window.get(), button.topLeft() - QPoint(5, 5));
    EXPECT_FALSE(window->State().resetHovered);
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier,
                      button.topLeft() - QPoint(5, 5));
    EXPECT_EQ(resets.size(), 1u);
}

TEST_F(SplWindow, TitleNamesTheDevice)
{
    CZoomedWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvant : SPL"));
    // An empty second text drops its comma too, and with neither text set the brackets are left
    // out altogether.
    window.SetTitleTexts(QStringLiteral("Stage"), QString());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvant : SPL [Stage]"));
    window.SetTitleTexts(QStringLiteral("Stage"), QStringLiteral("10042"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvant : SPL [Stage, 10042]"));
}

TEST_F(SplWindow, PopupCommandsChangeTheWindowAndAreTicked)
{
    CZoomedWindow window;
    // The commands run on a window with default settings. The colour commands select a value,
    // while the other three flip a flag: the budget starts shown, so one command hides it, and the
    // controls and the on-top flag start off, so one command turns them on.
    window.RunMenuCommand(CZoomedWindow::kCmdGreen);
    EXPECT_EQ(window.State().colourChoice, 2);
    window.RunMenuCommand(CZoomedWindow::kCmdDarkBlue);
    EXPECT_EQ(window.State().colourChoice, 1);
    window.RunMenuCommand(CZoomedWindow::kCmdShowRemaining);
    EXPECT_FALSE(window.State().showRemaining);
    window.RunMenuCommand(CZoomedWindow::kCmdShowRemainingControls);
    EXPECT_TRUE(window.State().showRemainingControls);
    window.RunMenuCommand(CZoomedWindow::kCmdAlwaysOnTop);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The menu as it shows: ticks by the flags, controls only while the budget is shown.
    QTimer::singleShot(100, [] {
        // The timer is armed before Track so that it can fire while the menu is up; nobody else is
        // there to close the popup. If no popup is active, it does nothing.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    });
    window.show();
    window.PopupMenu().Track(QPoint(10, 10), &window);
    GPopupMenu& menu = window.PopupMenu();
    EXPECT_TRUE(menu.Find(CZoomedWindow::kCmdDarkBlue)->isChecked());
    EXPECT_FALSE(menu.Find(CZoomedWindow::kCmdBlue)->isChecked());
    EXPECT_FALSE(menu.Find(CZoomedWindow::kCmdShowRemaining)->isChecked());
    // The command above did turn the controls flag on. The entry is disabled all the same, because
    // the budget itself was hidden before.
    EXPECT_FALSE(menu.Find(CZoomedWindow::kCmdShowRemainingControls)->isEnabled());
    EXPECT_TRUE(menu.Find(CZoomedWindow::kCmdAlwaysOnTop)->isChecked());
}

TEST_F(SplWindow, SettingsAreKeptBetweenRuns)
{
    // Declared outside the block, so that what the first window reported can still be compared
    // once that window is gone.
    SplWindowSettings stored;
    {
        CZoomedWindow window;
        SplWindowLayout layout = DefaultSplLayout();
        layout.upperLeft = kSplPeak;
        layout.lines[6] = kSplRollingLeq;
        layout.remainingRulerInstead = 0;
        window.SetLayout(layout);
        window.SetColourChoice(2);
        // These three flags are set to the opposite of what a fresh window has, so a flag that was
        // not stored would show up as its default in the second window.
        window.SetShowRemaining(false);
        window.SetShowRemainingControls(true);
        window.SetAlwaysOnTop(true);
        window.Remaining().Reset(5400, 96.5, true, 85.5, false);
        window.Show(true);
        window.setGeometry(30, 40, 700, 500);
        stored = window.CurrentSettings();
        // Destroy comes after the last change and after CurrentSettings. The second window,
        // constructed below, has to find these values in the store.
        window.Destroy();
    }
    CZoomedWindow again;
    const SplWindowSettings read = again.CurrentSettings();
    EXPECT_EQ(read.layout, stored.layout);
    EXPECT_EQ(read.colourChoice, 2);
    EXPECT_FALSE(read.showRemaining);
    EXPECT_TRUE(read.showRemainingControls);
    EXPECT_TRUE(read.alwaysOnTop);
    EXPECT_EQ(read.remaining, (RemainingLeqSettings{5400, 96.5, true, 85.5, false}));
    // The rectangle is kept as left, top, right and bottom, where right is left plus width: 30 +
    // 700 = 730 and 40 + 500 = 540. QRect::right() would give 729, so the two must not be mixed.
    EXPECT_EQ(read.windowRect, (std::array<std::int32_t, 4>{30, 40, 730, 540}));
    EXPECT_FALSE(read.maximized);
    // The budget starts from the stored settings.
    EXPECT_EQ(again.Remaining().PerformanceTime(), 5400u);
    // The last stored budget value is false, so the budget does not wait for its threshold of 85.5
    // and runs from the start.
    EXPECT_TRUE(again.Remaining().Running());
}

TEST(WindowPlacement, AWindowIsMovedAndShrunkOntoTheScreenWithRoomForItsTitle)
{
    // The 20 passed with this screen is the height kept free above the window for its title. The
    // topmost y is therefore 20, and the greatest height is 1040 - 20 = 1020.
    const QRect screen(0, 0, 1920, 1040);
    const struct {
        QRect wanted;
        QRect placed;
    } cases[] = {
        {{100, 200, 640, 480}, {100, 200, 640, 480}},     // inside: kept
        {{2, 615, 640, 480}, {2, 560, 640, 480}},         // lower part below the screen
        {{3000, 2000, 640, 480}, {1280, 560, 640, 480}},  // on a screen that is gone
        {{-700, 0, 640, 480}, {0, 20, 640, 480}},         // left of it, title under the top
        {{0, 0, 2500, 1500}, {0, 20, 1920, 1020}},        // larger than the screen
    };
    for (const auto& c : cases) {
        // A window that reaches past the right or lower edge is pushed back by just enough: 1920 -
        // 640 = 1280 and 1040 - 480 = 560. Its size changes only when it exceeds the room there
        // is, as in the last case.
        EXPECT_EQ(KeptInside(c.wanted, screen, 20), c.placed)
            << c.wanted.x() << "," << c.wanted.y();
    }
    // Centring uses the whole screen height: (1920 - 640) / 2 = 640 and (1040 - 480) / 2 = 280.
    // The title room does not shift the result, since 280 already leaves more than 20 above.
    EXPECT_EQ(CentredIn(QSize(640, 480), screen, 20), QRect(640, 280, 640, 480));
}

TEST_F(SplWindow, OpensWhollyOnTheScreenFirstAndFromAStoredPlaceOffIt)
{
    const auto onScreen = [](const CZoomedWindow& window) {
        return window.screen()->availableGeometry().contains(window.geometry());
    };
    {
        auto window = ShownWindow();
        EXPECT_TRUE(onScreen(*window)) << window->geometry().x() << "," << window->geometry().y();
        // A place far off the screen is what gets stored here. The next window must be moved back
        // into view but keep its 640 by 480, as the size was not at fault.
        window->setGeometry(5000, 4000, 640, 480);
        window->Destroy();
    }
    auto again = ShownWindow();
    EXPECT_TRUE(onScreen(*again)) << again->geometry().x() << "," << again->geometry().y();
    EXPECT_EQ(again->size(), QSize(640, 480));
}

TEST_F(SplWindow, ReadingStopsAtTheFirstMissingOrBadValue)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmark"),
                    QStringLiteral("Quorvant"));
    store.beginGroup(QStringLiteral("Settings/SPL Window"));
    store.setValue(QStringLiteral("Color Choice"), QStringLiteral("1"));
    store.setValue(QStringLiteral("Placement"), QByteArray(20, '\x07'));  // not 56 bytes
    // A valid value, differing from the default, so that the check below can tell "not read" from
    // "read".
    store.setValue(QStringLiteral("Always On Top"), QStringLiteral("true"));
    store.endGroup();
    // Writes the values out before the window constructed next looks for them.
    store.sync();
    {
        CZoomedWindow window;
        const SplWindowSettings read = window.CurrentSettings();
        // The colour choice is read before the placement, so it survives the damage. What comes
        // later in the reading order stays at its default.
        EXPECT_EQ(read.colourChoice, 1);
        EXPECT_EQ(read.layout, DefaultSplLayout());
        EXPECT_FALSE(read.alwaysOnTop);  // after the damaged value: not read
        EXPECT_EQ(read.remaining, RemainingLeqSettings{});
    }
    // Here the value has the right form but is out of range. It falls back to 0 and is not clamped
    // to the nearest scheme.
    store.setValue(QStringLiteral("Settings/SPL Window/Color Choice"), QStringLiteral("7"));
    store.sync();
    CZoomedWindow window;
    EXPECT_EQ(window.CurrentSettings().colourChoice, 0);  // no such scheme
}

TEST_F(SplWindow, DigitsFillAMaximisedWindow)
{
    CZoomedWindow window;
    SplValues values;
    // The default layout has this value in the upper left box, which is the one measured below.
    values.lmax = 97.3;
    window.UpdateValues(values);
    for (const QSize size : {QSize(440, 330), QSize(1920, 1080)}) {
        const QImage image = window.Render(size);
        const QColor label(255, 255, 128);
        // The big value of the upper left box: its label-coloured pixels grow with the area.
        const QRect box(4, 4, size.width() / 2 - 6, size.height() / 4);
        const int pixels = test::CountColour(image, box, label);
        // The bound grows with the square of the width: 440 * 440 / 400 = 484 pixels for the small
        // window and 1920 * 1920 / 400 = 9216 for the large one. Digits that kept their small size
        // would fail the second round.
        EXPECT_GT(pixels, size.width() * size.width() / 400) << size.width();
    }
}

TEST_F(SplWindow, PanelSetsThePerformanceTimeAndRestarts)
{
    CRemainingLEQ budget;
    budget.Reset(3600, 90.0, false, 80.0, false);
    budget.SetUserPeriod(60);
    budget.AddInterval(85.0, 10);
    QWidget parent;
    CRemLeqPanel panel(budget, &parent);
    int changes = 0;
    QObject::connect(&panel, &CRemLeqPanel::Changed, [&changes] { ++changes; });
    // The panel counts in minutes and the budget in seconds, so 3600 is shown as 60, and the 90
    // typed below becomes 5400.
    EXPECT_EQ(panel.PerformanceTime()->Value(), 60);
    panel.PerformanceTime()->TextField()->setText(QStringLiteral("90"));
    // The Return key commits the typed text. The target level must come through the restart
    // unchanged, and one commit must give one Changed signal.
    QTest::keyClick(panel.PerformanceTime()->TextField(), Qt::Key_Return);
    EXPECT_EQ(budget.PerformanceTime(), 5400u);
    EXPECT_DOUBLE_EQ(budget.TargetLeq(), 90.0);
    EXPECT_EQ(changes, 1);
    budget.AddInterval(85.0, 10);
    // Ten and not twenty: the ten seconds added before the new performance time were dropped, so
    // changing the time also restarts the budget.
    ASSERT_EQ(budget.Elapsed(), 10u);
    panel.RestartButton()->click();
    EXPECT_EQ(budget.Elapsed(), 0u);
    EXPECT_EQ(budget.WindowFill(), 0u);
    EXPECT_EQ(changes, 2);
    // This goes straight to the budget, past the panel. UpdatePanel then fetches the new time, and
    // 1200 seconds show as 20 minutes.
    budget.Reset(1200, 90.0, false, 80.0, false);
    panel.UpdatePanel();
    EXPECT_EQ(panel.PerformanceTime()->Value(), 20);
}

// The controls beside "Performance Time" stay inside the window, their texts whole, from the
// window's first size up to a full screen.
TEST_F(SplWindow, ControlsPanelFitsTheWindowWithItsTextsWhole)
{
    auto window = ShownWindow();
    window->SetShowRemainingControls(true);
    for (const QSize size : {QSize(640, 480), QSize(800, 600), QSize(1920, 1080)}) {
        window->resize(size);
        // Paint, then let the panel take the size and place the paint asked for.
        for (int round = 0; round < 3; ++round) {
            window->repaint();
            QApplication::processEvents();
        }
        CRemLeqPanel* panel = window->Panel();
        ASSERT_TRUE(panel->isVisible()) << size.width();
        // Mapped into window coordinates, because a widget's own geometry is relative to its
        // parent.
        const QRect inWindow(panel->mapTo(window.get(), QPoint(0, 0)), panel->size());
        // QRect::right() is the last column inside the rectangle. In a window 640 wide it may be
        // 636 at most, which leaves columns 637 to 639 free.
        EXPECT_LE(inWindow.right(), window->width() - 4) << size.width();
        QPushButton* restart = panel->RestartButton();
        const QRect button(restart->mapTo(window.get(), QPoint(0, 0)), restart->size());
        EXPECT_LE(button.right(), window->width() - 4) << size.width();
        EXPECT_GE(restart->width(),
                  restart->fontMetrics().horizontalAdvance(QStringLiteral("Restart")))
            << size.width();
        // The field holds the longest performance time.
        EXPECT_GE(
            panel->PerformanceTime()->width(),
            panel->PerformanceTime()->fontMetrics().horizontalAdvance(QStringLiteral("10080")))
            << size.width();
    }
}

TEST_F(SplWindow, LayoutDialogKeepsEachItemInOnePlace)
{
    SplWindowLayout layout = DefaultSplLayout();  // upper left LXFmax
    CSPLWndLayout dialog(layout, nullptr);
    // Without a window to apply to, the Apply button stays disabled.
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    // The leading space belongs to the entry's text, so a lookup with findText has to include it.
    EXPECT_EQ(dialog.PlaceList(0)->currentText(), QStringLiteral(" LXFmax"));
    EXPECT_EQ(dialog.PlaceList(0)->count(), 15);
    EXPECT_EQ(dialog.RulerList()->count(), 5);
    EXPECT_EQ(dialog.RulerList()->currentText(), QStringLiteral(" LXF"));
    EXPECT_EQ(dialog.PlaceList(8)->currentText(), QStringLiteral(" <None>"));

    // Chooses an entry as a user would. Qt emits activated only for a choice made by the user, not
    // for setCurrentIndex, so the signal is emitted by hand.
    const auto choose = [&dialog](int place, const char* text) {
        QComboBox* list = dialog.PlaceList(place);
        list->setCurrentIndex(list->findText(QString::fromLatin1(text)));
        Q_EMIT list->activated(list->currentIndex());
    };
    // Places 0 and 1 are the upper boxes and the lines start at place 2, so place 4 is lines[2].
    // The item moves: the upper left box that held it falls back to none.
    choose(4, " LXFmax");  // line 3
    EXPECT_EQ(dialog.Layout().lines[2], kSplLmax);
    EXPECT_EQ(dialog.Layout().upperLeft, kSplNone);
    EXPECT_EQ(dialog.PlaceList(0)->currentText(), QStringLiteral(" <None>"));
    // None is exempt from the rule of one place and may stand in several. Emptying the first two
    // lines also does not pull the third one up.
    choose(2, " <None>");
    choose(3, " <None>");
    EXPECT_EQ(dialog.Layout().lines[0], kSplNone);
    EXPECT_EQ(dialog.Layout().lines[1], kSplNone);
    EXPECT_EQ(dialog.Layout().lines[2], kSplLmax);
    dialog.IntegrationTime()->setChecked(true);
    dialog.RemainingRuler()->setChecked(false);
    EXPECT_EQ(dialog.Layout().showIntegrationTime, 1);
    EXPECT_EQ(dialog.Layout().remainingRulerInstead, 0);

    // An item a stored layout has but the lists do not offer shows the first entry.
    layout.upperRight = kSplPerformanceTime;
    CSPLWndLayout stored(layout, nullptr);
    EXPECT_EQ(stored.PlaceList(1)->currentText(), QStringLiteral(" <None>"));
}

TEST_F(SplWindow, LayoutDialogAppliesToTheWindowAndCancelKeepsWhatWasApplied)
{
    CZoomedWindow window;
    CSPLWndLayout dialog(window.State().layout, &window);
    // Enabled here, since the dialog was given a window to apply to.
    ASSERT_TRUE(dialog.ApplyButton()->isEnabled());
    QComboBox* ruler = dialog.RulerList();
    ruler->setCurrentIndex(ruler->findText(QStringLiteral(" LCpeak")));
    Q_EMIT ruler->activated(ruler->currentIndex());
    dialog.ApplyButton()->click();
    EXPECT_EQ(window.State().layout.rulerItem, kSplPeak);
    // Rejecting discards nothing that Apply already handed to the window; there is no way back to
    // the layout from before.
    dialog.reject();
    EXPECT_EQ(window.State().layout.rulerItem, kSplPeak);
}

// Fixture for the budget dialog. The context points at the settings record and its hook counts in
// the fixture, so both must live as long as the dialogs do. A test can still change the record
// after SetUp, because the context holds its address.
class RemainingDialog : public testing::Test {
protected:
    void SetUp() override
    {
        settings = MakeDefaultSettingsRecord();
        budget.Reset(7200, 92.0, false, 75.0, true);
        context.settings = &settings;
        context.resetPeakHoldsAndHistory = [this] { ++historyResets; };
    }

    SettingsRecord settings{};
    CRemainingLEQ budget;
    RemainingLeqDialogContext context;
    int historyResets = 0;
};

TEST_F(RemainingDialog, PeriodListsFollowTheLogInterval)
{
    struct Case {
        double logInterval;
        std::uint32_t storedUserPeriod;
        const char* first;
        const char* userShown;
        std::uint32_t keptOnOk;
    };
    const Case cases[] = {
        {10.0, 60, " 10 seconds", " 1 minute", 60},
        {1.0, 5, " 10 seconds", " 1 minute", 5},  // 5 s is not in the list: raised to 1 s only
        {10.0, 5, " 10 seconds", " 10 seconds", 10},
        {60.0, 30, " 1 minute", " 1 minute", 60},
    };
    for (const Case& c : cases) {
        settings.logInterval = c.logInterval;
        settings.remainingLeqUserPeriod = c.storedUserPeriod;
        // Set again for each case, because accepting the dialog writes the periods back into the
        // record.
        settings.warningHistoryLength = 60;
        CRemainingLeqDlg dialog(budget, context);
        EXPECT_EQ(dialog.UserPeriodList()->itemText(0), QString::fromLatin1(c.first));
        EXPECT_EQ(dialog.PeakCountPeriodList()->itemText(0), QString::fromLatin1(c.first));
        // Only the case with a log interval of 1 s and a stored period of 5 s takes the other
        // branch. A stored period below the interval is raised to it: 5 becomes 10 at an interval
        // of 10, and 30 becomes 60 at 60.
        if (c.storedUserPeriod >= 10 || c.logInterval >= 10) {
            EXPECT_EQ(dialog.UserPeriodList()->currentText(), QString::fromLatin1(c.userShown))
                << c.logInterval;
        } else {
            EXPECT_EQ(dialog.UserPeriodList()->currentIndex(), -1);  // none chosen
        }
        dialog.accept();
        EXPECT_EQ(settings.remainingLeqUserPeriod, c.keptOnOk) << c.logInterval;
    }
}

TEST_F(RemainingDialog, EntryShowsTheBudgetAndOkRestartsIt)
{
    settings.logInterval = 1.0;
    settings.remainingLeqUserPeriod = 60;
    settings.warningHistoryLength = 60;
    settings.leqWarningLevel = 98.5;
    CRemainingLeqDlg dialog(budget, context);
    // The budget's 7200 seconds are shown as 120 minutes.
    EXPECT_EQ(dialog.PerformanceTime()->Value(), 120);
    EXPECT_DOUBLE_EQ(dialog.Target()->GetValue(), 92.0);
    EXPECT_DOUBLE_EQ(dialog.Threshold()->GetValue(), 75.0);
    EXPECT_TRUE(dialog.AutoStart()->isChecked());
    EXPECT_FALSE(dialog.PeriodSync()->isEnabled());  // Generic log in force

    dialog.CopyMaxLeq()->click();
    EXPECT_DOUBLE_EQ(dialog.Target()->GetValue(), 98.5);
    // Restarting when finished excludes the automatic start, so ticking it clears and locks that
    // box and locks the threshold. Unticking unlocks the box but does not tick it again, which is
    // why the accepted settings below end in false.
    dialog.RestartWhenFinished()->setChecked(true);
    EXPECT_FALSE(dialog.AutoStart()->isChecked());
    EXPECT_FALSE(dialog.AutoStart()->isEnabled());
    EXPECT_FALSE(dialog.Threshold()->isEnabled());
    dialog.RestartWhenFinished()->setChecked(false);
    EXPECT_TRUE(dialog.AutoStart()->isEnabled());
    dialog.RestartAtLogStart()->setChecked(false);
    dialog.UseScheduledDuration()->setChecked(true);
    dialog.PeakCountPeriodList()->setCurrentIndex(
        dialog.PeakCountPeriodList()->findText(QStringLiteral(" 5 minutes")));
    dialog.PerformanceTime()->SetValue(45);
    dialog.accept();

    // 45 minutes are stored as 2700 seconds, and the target is the copied warning level. With the
    // automatic start off, the budget runs as soon as the dialog is accepted.
    EXPECT_EQ(budget.Settings(), (RemainingLeqSettings{2700, 98.5, false, 75.0, false}));
    EXPECT_TRUE(budget.Running());
    EXPECT_EQ(settings.warningHistoryLength, 300u);
    EXPECT_EQ(budget.UserPeriod(), 60u);
    // The peak count period went from 60 to 300 seconds, which makes the held peaks and their
    // history start over, once.
    EXPECT_EQ(historyResets, 1);
    EXPECT_EQ(settings.remainingLeqRestartAtLogStart, 0);
    EXPECT_EQ(settings.useScheduledDurationForRemainingLeq, 1);

    // Nothing changed in the periods: the held peaks and their history stay.
    CRemainingLeqDlg again(budget, context);
    again.accept();
    EXPECT_EQ(historyResets, 1);
}

TEST_F(RemainingDialog, PeriodSyncTakesTheBritishPeriod)
{
    settings.remainingLeqPeriodSync = 1;
    context.guideline = 2;
    // 900 seconds differ from the 7200 in the budget, so the 15 minutes shown can only come from
    // the guideline. The field is locked while the sync is ticked, and ticking it again before
    // accepting brings the 900 back into force.
    context.guidelinePeriod = 900;
    CRemainingLeqDlg dialog(budget, context);
    EXPECT_TRUE(dialog.PeriodSync()->isEnabled());
    EXPECT_EQ(dialog.PerformanceTime()->Value(), 15);
    EXPECT_FALSE(dialog.PerformanceTime()->isEnabled());
    dialog.PeriodSync()->setChecked(false);
    EXPECT_TRUE(dialog.PerformanceTime()->isEnabled());
    dialog.PeriodSync()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(budget.PerformanceTime(), 900u);
    EXPECT_EQ(settings.remainingLeqPeriodSync, 1);
}

}  // namespace
}  // namespace quorvant
