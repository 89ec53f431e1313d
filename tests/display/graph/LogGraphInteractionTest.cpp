// The log graph page as the user works it: real mouse events sent to the page widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "LogFrameFixture.h"
#include "core/qt/GRegistry.h"
#include "display/GFloatSpinButton.h"
#include "display/GIntSpinButton.h"
#include "display/graph/CLogFrameWidget.h"
#include "display/graph/CLogGraphMenu.h"
#include "display/graph/CShowPercentileDlg.h"
#include "display/graph/CZoomLog.h"
#include "display/graph/IZoomLogCallback.h"
#include "display/graph/RightHandKeys.h"

namespace quorvant {
namespace {

using test::LogFrameFixture;

// Whole seconds, down to a multiple of 5: how a dragged time becomes a zoom time.
double WholeFive(double t)
{
    // For example, 1818.7 becomes 1818 and then 1815. Tests compare with this exactly, so it must
    // round the way the page does.
    return std::floor(std::trunc(t) / 5.0) * 5.0;
}

// Records at 1..count s whose maxima reach `highest` and minima `lowest`.
std::vector<LogRecord> LevelRecords(std::uint32_t count, float lowest, float highest)
{
    // Starts from records around the middle level and clamps them into the wanted band. The clamp
    // alone does not guarantee that either limit is reached, so the first record is set to both
    // further down.
    std::vector<LogRecord> records = test::SecondRecords(count, (lowest + highest) / 2);
    for (LogRecord& r : records) {
        r.maxLevel = std::min(r.maxLevel, highest);
        r.minLevel = std::max(r.minLevel, lowest);
        // Taken before the first record is raised, so no peak ends up above its own record's
        // maximum.
        r.peak = r.maxLevel;
    }
    records.front().maxLevel = highest;
    records.front().minLevel = lowest;
    return records;
}

// A mouse move delivered to the widget itself, whether or not a window system places it.
void MoveTo(QWidget& widget, QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
{
    // A move has no button that caused it, hence NoButton; the ones held down travel in `buttons`,
    // which is what makes the move part of a drag. sendEvent runs the handler before it returns.
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

class LogGraphInteractionTest : public LogFrameFixture {
protected:
    void SetUp() override
    {
        // Stands in the toolbar's place: counts the notifications and keeps the last values told.
        // Tests that count set scaleTold back to zero after their own preparations.
        frame.SetScaleListener([this](int top, int range) {
            ++scaleTold;
            toldTop = top;
            toldRange = range;
        });
    }

    // Shows the page the way the window does, and paints it once so the plot is laid out.
    CLogFrameWidget& Widget()
    {
        if (!widget) {
            widget = std::make_unique<CLogFrameWidget>(frame);
            widget->resize(kWidth, kHeight);
        }
        // Painting happens on every call, not just the first, and without showing a window. The
        // plot rectangle and the axis values therefore match settings, zoom or records changed
        // since the last call.
        widget->grab();
        return *widget;
    }

    // Plays a whole drag with one stop half way, so the page sees a moving mouse before the
    // release. The final paint brings the axis values up to date, and a test can read the new span
    // or scale directly afterwards.
    void Drag(QPoint from, QPoint to)
    {
        CLogFrameWidget& w = Widget();
        QTest::mousePress(&w, Qt::LeftButton, {}, from);
        MoveTo(w, (from + to) / 2, Qt::LeftButton);
        MoveTo(w, to, Qt::LeftButton);
        QTest::mouseRelease(&w, Qt::LeftButton, {}, to);
        w.grab();
    }

    // The comma operator runs Widget() for its paint first and then returns a copy of the
    // rectangle. A copy kept by a test does not follow later paints.
    PixelRect Plot() { return Widget(), frame.PlotRect(); }

    // Refers to the frame in the base fixture. As a member of the derived class it is destroyed
    // first, so the widget never outlives the page it shows.
    std::unique_ptr<CLogFrameWidget> widget;
    int scaleTold = 0;
    int toldTop = 0;
    int toldRange = 0;
};

TEST_F(LogGraphInteractionTest, DragZoomsToWholeFiveSecondsOfTheSpanUnderTheMouse)
{
    LoadRecords(test::SecondRecords(3600));
    const PixelRect p = Plot();
    // Measured before the drag, because the zoom changes the time axis from which the expected
    // values are worked out.
    const double pxPerSec = p.Width() / (frame.TimeEnd() - frame.TimeStart());
    const int x1 = p.left + p.Width() / 2;
    // The plot is less than 1000 pixels wide for 3600 s, so a pixel covers more than 3.6 s and
    // seven cover over 25 s. Start and end thus cannot round to the same multiple of five.
    const int x2 = x1 + 7;
    Drag({x1, p.top + 50}, {x2, p.top + 120});
    ASSERT_TRUE(frame.IsZoomed());
    EXPECT_EQ(frame.ZoomStart(), WholeFive((x1 - p.left) / pxPerSec));
    EXPECT_EQ(frame.ZoomEnd(), WholeFive((x2 - p.left) / pxPerSec));
    EXPECT_GT(frame.ZoomEnd(), frame.ZoomStart());
    // The next paint shows the zoomed span.
    EXPECT_EQ(frame.TimeStart(), frame.ZoomStart());
}

TEST(ZoomFromDragTest, RoundingAndTheShortestZoom)
{
    // 600 pixels show 3600 s, or 6 s each. Pixel 400 lies 300 from the left edge, at 1800 s; pixel
    // 403 is at 1818 s and rounds down to 1815.
    const PlotGeometry hour{100, 700, 0.0, 3600.0};
    DragOutcome out = ZoomFromDrag(hour, {400, 50}, {403, 60}, {403, 60}, 3600, 1);
    EXPECT_EQ(out.kind, DragOutcome::Kind::Zoom);
    EXPECT_EQ(out.span.start, 1800);
    EXPECT_EQ(out.span.end, 1815);
    // Within one 5-second step the zoom still lasts one record interval.
    const PlotGeometry fiveMinutes{100, 700, 0.0, 300.0};
    // Here a pixel is half a second, so the points are at 150 and 151 s and both round to 150. The
    // end is then set one record interval after the start: 151 with one-second records, 160 with
    // ten-second ones.
    out = ZoomFromDrag(fiveMinutes, {400, 50}, {402, 60}, {402, 60}, 300, 1);
    EXPECT_EQ(out.span.start, 150);
    EXPECT_EQ(out.span.end, 151);
    // Ten-second records.
    out = ZoomFromDrag(fiveMinutes, {400, 50}, {402, 60}, {402, 60}, 300, 10);
    EXPECT_EQ(out.span.end, 160);
    // Released where it started: nothing; left of or above the anchor: cancel.
    EXPECT_EQ(ZoomFromDrag(hour, {400, 50}, {404, 54}, {400, 60}, 3600, 1).kind,
              DragOutcome::Kind::Nothing);
    // The last point, the release, decides. The point before it, (404, 54), lies right of and
    // below the anchor in these calls, yet ending one pixel too far left or too high cancels.
    EXPECT_EQ(ZoomFromDrag(hour, {400, 50}, {404, 54}, {399, 60}, 3600, 1).kind,
              DragOutcome::Kind::Cancel);
    EXPECT_EQ(ZoomFromDrag(hour, {400, 50}, {404, 54}, {450, 49}, 3600, 1).kind,
              DragOutcome::Kind::Cancel);
}

TEST_F(LogGraphInteractionTest, DragUpOrLeftCancelsTheZoom)
{
    LoadRecords(test::SecondRecords(3600));
    const PixelRect p = Plot();
    const QPoint middle(p.left + p.Width() / 2, p.top + p.Height() / 2);
    // Each release leaves the anchor along one axis only, so leftward and upward movement are each
    // shown to be enough to cancel.
    for (const QPoint release : {middle - QPoint(40, 0), middle - QPoint(0, 30)}) {
        // Zoomed anew for both releases, since the first drag has already removed the zoom.
        frame.Zoom(100, 900);
        Drag(middle, release);
        EXPECT_FALSE(frame.IsZoomed()) << release.x() << "," << release.y();
    }
}

TEST_F(LogGraphInteractionTest, DragToTheEndStartsTheZoomTwentySecondsBeforeTheLastRecord)
{
    LoadRecords(test::SecondRecords(3600));
    const PixelRect p = Plot();
    // The press on the last plot column is only seconds before 3600, so the start is pulled back
    // to 3580. The release, 30 pixels outside the plot, is limited to the end of the log.
    Drag({p.right - 1, p.top + 10}, {p.right + 30, p.top + 40});
    ASSERT_TRUE(frame.IsZoomed());
    EXPECT_EQ(frame.ZoomStart(), 3600 - 20);
    EXPECT_EQ(frame.ZoomEnd(), 3600);
}

TEST_F(LogGraphInteractionTest, PressOnALogOfOneRecordDoesNotZoom)
{
    LoadRecords(test::SecondRecords(1));
    const PixelRect p = Plot();
    Drag({p.left + 100, p.top + 10}, {p.left + 300, p.top + 40});
    EXPECT_FALSE(frame.IsZoomed());
}

TEST(DraggedScaleTopTest, StepsOfATenthAndTheSnapValues)
{
    // From top 100: half the plot height up moves five tenths of the span, then snaps up.
    EXPECT_EQ(DraggedScaleTop(100, 300, 50, 60, 500), 70.0);
    // The span is 50 here, so five tenths are 25 and the top comes to 75, which snaps up to 80.
    // With the span of 60 above, the move is 30 and 70 needs no snapping.
    EXPECT_EQ(DraggedScaleTop(100, 300, 50, 50, 500), 80.0);
    // Less than half a tenth: nothing.
    EXPECT_FALSE(DraggedScaleTop(100, 300, 276, 60, 500).has_value());
    // Down by a tenth: 106, snapped to 110.
    EXPECT_EQ(DraggedScaleTop(100, 300, 350, 60, 500), 110.0);
    // Far up: limited to -100 and raised to 60. Far down: limited to 200, above 160 stays.
    EXPECT_EQ(DraggedScaleTop(100, 300, -5000, 60, 500), 60.0);
    EXPECT_EQ(DraggedScaleTop(100, 300, 5000, 60, 500), 200.0);
    // One tenth up takes 150 to 144, and the next snap value above that is 160.
    EXPECT_EQ(DraggedScaleTop(150, 300, 250, 60, 500), 160.0);
}

TEST_F(LogGraphInteractionTest, AxisDragMovesTheScaleTopAndTellsTheToolbar)
{
    struct Case {
        float lowest;
        float highest;
        double expectedTop;
    };
    // Top 100 with a span of 60 (bottom 40) and of 50 (bottom 50).
    for (const Case& c : {Case{45, 95, 70}, Case{55, 95, 80}}) {
        LoadRecords(LevelRecords(600, c.lowest, c.highest));
        // Back to the automatic scale, because the drag of the previous case has left a fixed top
        // behind. Both level sets then start from a top of 100, as asserted below.
        frame.ChangeScale(-1, -1);
        const PixelRect p = Plot();
        ASSERT_EQ(frame.TopDb(), 100);
        scaleTold = 0;
        // Starts three quarters of the way down, so a drag of half the plot height upwards still
        // ends inside the plot's rows, at one quarter.
        const int y = p.top + p.Height() * 3 / 4;
        Drag({p.left - 20, y}, {p.left - 20, y - p.Height() / 2});
        EXPECT_EQ(frame.Settings().scaleTop, c.expectedTop);
        EXPECT_EQ(toldTop, c.expectedTop);
        EXPECT_GE(scaleTold, 1);
        EXPECT_EQ(frame.TopDb(), c.expectedTop);
        EXPECT_FALSE(frame.IsZoomed());
    }
}

TEST_F(LogGraphInteractionTest, DoubleClickOnTheAxisMakesTheScaleAutomaticOnce)
{
    LoadRecords(test::SecondRecords(600));
    frame.ChangeScale(90, 40);
    const PixelRect p = Plot();
    const QPoint axis(p.left - 10, p.top + 30);
    // Reset only after the fixed scale has been set and painted, so that the count covers the
    // double click alone.
    scaleTold = 0;
    QTest::mouseDClick(&Widget(), Qt::LeftButton, {}, axis);
    // -1 stands for automatic in both settings, and the toolbar is told the same -1 values, not
    // the limits that the page then works out.
    EXPECT_EQ(frame.Settings().scaleTop, -1);
    EXPECT_EQ(frame.Settings().scaleRange, -1);
    EXPECT_EQ(scaleTold, 1);
    EXPECT_EQ(toldTop, -1);
    EXPECT_EQ(toldRange, -1);
    // Already automatic: the toolbar hears nothing.
    QTest::mouseDClick(&Widget(), Qt::LeftButton, {}, axis);
    EXPECT_EQ(scaleTold, 1);
}

TEST_F(LogGraphInteractionTest, DoubleClickOffTheAxisAsksForACorrectionOnlyWithBothRightKeys)
{
    LoadRecords(test::SecondRecords(600));
    int asked = 0;
    Widget().SetCorrectionRequest([&asked] { ++asked; });
    const PixelRect p = Plot();
    const QPoint plot(p.left + 100, p.top + 100);
    // The key is identified by its native symbol, the fifth argument; the Qt key code is left at
    // 0. The event goes to the application object and not to the page, so holding the keys does
    // not depend on focus.
    const auto key = [](QEvent::Type type, quint32 symbol) {
        QKeyEvent event(type, 0, Qt::NoModifier, 0, symbol, 0);
        QApplication::sendEvent(QApplication::instance(), &event);
    };
    QTest::mouseDClick(&Widget(), Qt::LeftButton, {}, plot);
    key(QEvent::KeyPress, RightHandKeys::kShiftRight);
    QTest::mouseDClick(&Widget(), Qt::LeftButton, {}, plot);
    // Covers two double clicks: one with no key held and one with the right Shift key alone.
    EXPECT_EQ(asked, 0);
    key(QEvent::KeyPress, RightHandKeys::kAltRight);
    QTest::mouseDClick(&Widget(), Qt::LeftButton, {}, plot);
    EXPECT_EQ(asked, 1);
    key(QEvent::KeyRelease, RightHandKeys::kShiftRight);
    key(QEvent::KeyRelease, RightHandKeys::kAltRight);
    QTest::mouseDClick(&Widget(), Qt::LeftButton, {}, plot);
    // With both keys released the click must ask for nothing more, so the count stays at the one
    // request made while they were held.
    EXPECT_EQ(asked, 1);
}

TEST_F(LogGraphInteractionTest, ReadoutOverARecordAndOverEmptySpace)
{
    std::vector<LogRecord> records = test::SecondRecords(600);
    for (LogRecord& r : records) {
        // Two decimals, so the readout has to round: 71.24 appears as 71.2. The period level is
        // set as well but must not appear, because a log under this guideline shows Lmax in the
        // second place.
        r.sessionLeq = 71.24f;
        r.maxLevel = 88.0f;
        r.periodLeq = 66.5f;
        r.peak = 101.0f;
    }
    LoadRecords(records);
    Readout seen;
    Widget().SetReadoutListener([&seen](const Readout& r) { seen = r; });
    const PixelRect p = Plot();
    MoveTo(Widget(), {p.left + p.Width() / 2, p.top + 40});
    EXPECT_TRUE(seen.time.startsWith(QStringLiteral("t: "))) << seen.time.toStdString();
    EXPECT_EQ(seen.leq, QStringLiteral("Leq: 71.2"));
    EXPECT_EQ(seen.second, QStringLiteral("Lmax: 88.0"));
    EXPECT_EQ(seen.peak, QStringLiteral("LCpk: 101.0"));

    // Past the last record nothing reaches the time: only the time is new.
    frame.Zoom(500, 900);
    // Paints the new span of 500 to 900 s. Two pixels from the right edge is then close to 900 s,
    // far beyond the last record at 600 s.
    Widget();
    MoveTo(Widget(), {p.right - 2, p.top + 40});
    EXPECT_FALSE(seen.hasRecord);
    EXPECT_TRUE(seen.leq.isEmpty());
}

TEST(ReadoutTextTest, BritishLogsReadThePeriodLeq)
{
    test::TemporaryFolder folder;
    CLeqData log;
    std::vector<LogRecord> records = test::SecondRecords(100);
    ASSERT_TRUE(test::WriteAndLoad(log, folder.Path("b.leq"), test::Header(test::kEvening),
                                   test::Info(kGuidelineBritish), records));
    // One pixel per second, so pixel 50 means 50 s. Records begin at 1 s, which puts that one at
    // index 49.
    const PlotGeometry plot{0, 100, 0.0, 100.0};
    const Readout r = ReadoutAt(log, plot, 50, kGuidelineBritish);
    // The record at 50 s; British period Leq as the log computed it on loading.
    EXPECT_EQ(r.second, QString::asprintf("pLeq: %.1f", double(log.Records()[49].periodLeq)));
}

// --- Popup menu ----------------------------------------------------------------------------------

struct ItemState {
    bool present;
    bool enabled;
    bool checked;
};

ItemState StateOf(GPopupMenu& menu, int command)
{
    // A missing item reports false for all three states, so a check that something is not enabled
    // or not checked also passes when the item is absent. Test `present` where the difference
    // matters.
    QAction* action = menu.Find(command);
    return action == nullptr ? ItemState{false, false, false}
                             : ItemState{true, action->isEnabled(), action->isChecked()};
}

int BandItems(GPopupMenu& menu, int firstCommand)
{
    int present = 0;
    // The ten bands have consecutive command numbers, and an item exists only for a band that is
    // offered, so counting the hits gives the number of bands in the menu.
    for (int b = 0; b < 10; ++b) {
        present += menu.Find(firstCommand + b) != nullptr ? 1 : 0;
    }
    return present;
}

TEST_F(LogGraphInteractionTest, PopupOfALoadedGenericLog)
{
    std::vector<LogRecord> records = test::SecondRecords(60);
    for (LogRecord& r : records) {
        r.peak = r.maxLevel + 10;  // the peak curve is offered
    }
    LoadRecords(records);
    frame.Settings().showPeak = true;
    GPopupMenu& menu = Widget().PreparedPopup();
    EXPECT_FALSE(StateOf(menu, kCmdZoomByValue).enabled);  // 60 s of log
    EXPECT_TRUE(StateOf(menu, kCmdShowPeak).checked);
    EXPECT_TRUE(StateOf(menu, kCmdShowPeak).enabled);
    EXPECT_TRUE(StateOf(menu, kCmdShowMax).checked);
    EXPECT_FALSE(StateOf(menu, kCmdShowMin).checked);
    EXPECT_FALSE(StateOf(menu, kCmdShowPeriod).present);
    EXPECT_TRUE(StateOf(menu, kCmdShowRolling).present);
    EXPECT_EQ(BandItems(menu, kCmdOctavePeriodFirst), 0);
    EXPECT_EQ(BandItems(menu, kCmdOctaveSessionFirst), 0);
    EXPECT_FALSE(StateOf(menu, kCmdShowZoomed).enabled);  // not zoomed
    EXPECT_TRUE(StateOf(menu, kCmdShowPercentile).present);
    EXPECT_TRUE(StateOf(menu, kCmdSetupPercentile).present);

    // One second longer than the first log, which is enough to enable zooming by value: 60 s is
    // still refused and 61 s is allowed.
    std::vector<LogRecord> longer = test::SecondRecords(61);
    for (LogRecord& r : longer) {
        r.peak = r.maxLevel - 1;
    }
    LoadRecords(longer);
    frame.Zoom(10, 40);
    // The menu has to be prepared again after the load and the zoom. showPeak is still set from
    // before, yet the item loses its check mark as well, because no peak rises above its maximum.
    GPopupMenu& again = Widget().PreparedPopup();
    EXPECT_TRUE(StateOf(again, kCmdZoomByValue).enabled);
    EXPECT_FALSE(StateOf(again, kCmdShowPeak).enabled);  // peak not above the maximum
    EXPECT_FALSE(StateOf(again, kCmdShowPeak).checked);
    EXPECT_TRUE(StateOf(again, kCmdShowZoomed).enabled);
}

TEST_F(LogGraphInteractionTest, PopupOfALiveBritishLog)
{
    LoadRecords(test::SecondRecords(300), kGuidelineBritish);
    // Switched on after the load, since the page refuses to load during a session. The guideline
    // is then set in the log's current information, as a running session would have it.
    liveLog.live = true;
    log.CurrentInfo().guideline = kGuidelineBritish;
    frame.Settings().showRolling = true;
    frame.Settings().showPeriod = false;
    GPopupMenu& menu = Widget().PreparedPopup();
    EXPECT_TRUE(StateOf(menu, kCmdShowRolling).checked);
    EXPECT_TRUE(StateOf(menu, kCmdShowPeriod).present);
    EXPECT_TRUE(StateOf(menu, kCmdShowPeriod).enabled);
    EXPECT_FALSE(StateOf(menu, kCmdShowPeriod).checked);
    EXPECT_EQ(BandItems(menu, kCmdOctavePeriodFirst), 0);  // broadband records
    EXPECT_TRUE(StateOf(menu, kCmdZoomByValue).enabled);
}

TEST_F(LogGraphInteractionTest, PopupOfAnOctaveBritishIndustrialLogOffersTheLoggedBands)
{
    LogInfoRecord info = test::Info(kGuidelineBritishIndustrial);
    info.guidelineParams.britishIndustrial.octaveLogging = 1;
    // Band flags and curve settings count the bands from 1, whereas the menu commands count from
    // 0. Band 4 therefore belongs to the first command plus 3, and band 10 to the first plus 9.
    for (int band : {1, 4, 10}) {
        info.guidelineParams.britishIndustrial.bandFlags[band] = 1;
    }
    std::vector<OctaveLogRecord> records;
    for (std::uint32_t t = 1; t <= 120; ++t) {
        records.push_back(test::OctaveRecord(t, 70.0f, 70.0f));
    }
    const std::string path = folder.Path("octave.leq");
    // LoadRecords accepts broadband records only, so this test writes its own file, with the
    // octave flag in the header and octave records behind it.
    ASSERT_TRUE(WriteLeqFile(path, test::Header(test::kEvening, kLogFlagOctave), info, records));
    bool noData = false;
    ASSERT_TRUE(frame.LoadLog(path, noData));
    frame.Settings().octavePeriod[4] = true;
    frame.Settings().octaveSession[10] = true;
    GPopupMenu& menu = Widget().PreparedPopup();
    EXPECT_EQ(BandItems(menu, kCmdOctavePeriodFirst), 3);
    EXPECT_EQ(BandItems(menu, kCmdOctaveSessionFirst), 3);
    EXPECT_TRUE(StateOf(menu, kCmdOctavePeriodFirst + 3).checked);    // 250 Hz
    EXPECT_FALSE(StateOf(menu, kCmdOctavePeriodFirst).checked);       // 31.5 Hz
    EXPECT_TRUE(StateOf(menu, kCmdOctaveSessionFirst + 9).checked);   // 16 kHz
    EXPECT_FALSE(StateOf(menu, kCmdOctaveSessionFirst + 1).present);  // 63 Hz not logged
}

TEST_F(LogGraphInteractionTest, RightClickShowsTheMenuAndAChosenItemTogglesItsCurve)
{
    LoadRecords(test::SecondRecords(600));
    CLogFrameWidget& w = Widget();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const bool minBefore = frame.Settings().showMin;
    QString shownTitle;
    // Armed before the click, because the open menu holds up mouseClick until it closes. The timer
    // fires inside the menu's event loop and plays the user's choice from there.
    QTimer::singleShot(100, [&shownTitle] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Show Min SPL")) {
                shownTitle = action->text();
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // Reached only if the item is not found. Closing the menu lets the waiting click return,
        // and the empty title then fails the check below.
        menu->close();
    });
    QTest::mouseClick(&w, Qt::RightButton, {}, {frame.PlotRect().left + 50, 100});
    EXPECT_EQ(shownTitle, QStringLiteral("Show Min SPL"));
    EXPECT_NE(frame.Settings().showMin, minBefore);
}

TEST_F(LogGraphInteractionTest, MenuTogglesEveryCurveFlag)
{
    LoadRecords(test::SecondRecords(600));
    struct Toggle {
        int command;
        // A pointer to member lets one loop read the flag of every command. The test compares with
        // the value before the command, so it does not depend on which flags start switched on.
        bool LogGraphSettings::*flag;
    };
    for (const Toggle& t : {Toggle{kCmdShowPeak, &LogGraphSettings::showPeak},
                            Toggle{kCmdShowMin, &LogGraphSettings::showMin},
                            Toggle{kCmdShowMax, &LogGraphSettings::showMax},
                            Toggle{kCmdShowAve, &LogGraphSettings::showAve},
                            Toggle{kCmdShowRolling, &LogGraphSettings::showRolling},
                            Toggle{kCmdShowPeriod, &LogGraphSettings::showPeriod},
                            Toggle{kCmdShowSession, &LogGraphSettings::showSession},
                            Toggle{kCmdShowZoomed, &LogGraphSettings::showZoomed},
                            Toggle{kCmdShowPercentile, &LogGraphSettings::showPercentiles}}) {
        const bool before = frame.Settings().*t.flag;
        Widget().RunCommand(t.command);
        EXPECT_NE(frame.Settings().*t.flag, before) << t.command;
    }
    // Commands count bands from 0 and the settings from 1: offset 2 switches band 3, and offset 9
    // switches band 10.
    Widget().RunCommand(kCmdOctavePeriodFirst + 2);
    EXPECT_TRUE(frame.Settings().octavePeriod[3]);
    Widget().RunCommand(kCmdOctaveSessionFirst + 9);
    EXPECT_TRUE(frame.Settings().octaveSession[10]);
}

// --- Zoom dialog ---------------------------------------------------------------------------------

class RecordingCallback : public IZoomLogCallback {
public:
    // Keeps the applied spans in order, so tests can tell both what was applied last and whether a
    // click applied anything at all.
    void ApplyZoomSpan(std::int64_t start, std::int64_t end) override
    {
        spans.emplace_back(start, end);
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
};

class ZoomDialogTest : public ::testing::Test {
protected:
    // The dialog remembers its duration and mode between uses, so a value saved by one test would
    // change the starting state of the next.
    void SetUp() override { QSettings().clear(); }
    static constexpr std::int64_t kBase = 1715713200;  // 19:00:00 in the test zone
    static constexpr std::int64_t kLast = 4 * 3600;
    RecordingCallback callback;
};

TEST_F(ZoomDialogTest, DurationModeByDefaultWithFifteenMinutesFromTheStart)
{
    // The first pair bounds the log and the second is the span to start with. In duration mode the
    // end of that span is not used: the selection runs 15 minutes from its start, not the whole
    // four hours.
    CZoomLog dialog(kBase, kBase + kLast, kBase, kBase + kLast, &callback);
    EXPECT_TRUE(dialog.DurationButton()->isChecked());
    EXPECT_FALSE(dialog.StopPicker()->isEnabled());
    EXPECT_TRUE(dialog.JumpButton(2)->isEnabled());
    EXPECT_EQ(dialog.SelectionStart(), kBase);
    EXPECT_EQ(dialog.SelectionEnd(), kBase + 15 * 60);
    EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
    // ">" steps one duration on and applies it at once; ">|" goes to the end.
    QTest::mouseClick(dialog.JumpButton(2), Qt::LeftButton);
    ASSERT_EQ(callback.spans.size(), 1u);
    EXPECT_EQ(callback.spans.back(), std::make_pair(kBase + 900, kBase + 1800));
    QTest::mouseClick(dialog.JumpButton(3), Qt::LeftButton);
    EXPECT_EQ(callback.spans.back(), std::make_pair(kBase + kLast - 900, kBase + kLast));
    // At the end "&>" does nothing; "&<" steps back.
    QTest::mouseClick(dialog.JumpButton(2), Qt::LeftButton);
    EXPECT_EQ(callback.spans.size(), 2u);
    QTest::mouseClick(dialog.JumpButton(1), Qt::LeftButton);
    EXPECT_EQ(callback.spans.back(), std::make_pair(kBase + kLast - 1800, kBase + kLast - 900));
    QTest::mouseClick(dialog.JumpButton(0), Qt::LeftButton);
    EXPECT_EQ(callback.spans.back(), std::make_pair(kBase, kBase + 900));
}

TEST_F(ZoomDialogTest, StopTimeModeKeepsAMinuteBetweenStartAndStop)
{
    CZoomLog first(kBase, kBase + kLast, kBase + 600, kBase + 3000, &callback);
    first.StopTimeButton()->click();
    EXPECT_TRUE(first.StopPicker()->isEnabled());
    EXPECT_FALSE(first.DurationField()->isEnabled());
    EXPECT_FALSE(first.JumpButton(0)->isEnabled());
    first.StopPicker()->setDateTime(QDateTime::fromSecsSinceEpoch(kBase + 2400));
    EXPECT_EQ(first.StopPicker()->dateTime().toSecsSinceEpoch(), kBase + 2400);
    EXPECT_EQ(first.SelectionEnd(), kBase + 2400);
    // The start moved past stop - 60 s lands on stop - 60 s.
    first.StartPicker()->setDateTime(QDateTime::fromSecsSinceEpoch(kBase + 2390));
    EXPECT_EQ(first.SelectionStart(), kBase + 2400 - 60);
    EXPECT_EQ(first.StartPicker()->dateTime().toSecsSinceEpoch(), kBase + 2340);
    // A stop before start + 60 s becomes start + 60 s.
    first.StopPicker()->setDateTime(QDateTime::fromSecsSinceEpoch(kBase + 2350));
    // The start stands at 2340 s by now, so a stop at 2350 s leaves only 10 s between them. It is
    // raised to 2340 + 60 = 2400.
    EXPECT_EQ(first.SelectionEnd(), kBase + 2400);
    QTest::mouseClick(first.ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(callback.spans.back(), std::make_pair(kBase + 2340, kBase + 2400));
}

TEST_F(ZoomDialogTest, OkStoresDurationAndModeForTheNextTime)
{
    {
        CZoomLog dialog(kBase, kBase + kLast, kBase, kBase + kLast, nullptr);
        // Without a callback there is nobody to hand a span to, so the dialog can only be accepted
        // or cancelled.
        EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
        dialog.StopTimeButton()->click();
        // Stop-time mode disables the field for the user, but a value set from code is still taken
        // and stored on OK.
        dialog.DurationField()->SetValue(42);
        dialog.accept();
    }
    GRegistry registry;
    ASSERT_TRUE(registry.Open(RegistryRoot::CurrentUser, QStringLiteral("Settings\\LogFrame\\Zoom"),
                              false));
    // Both start at values other than the expected ones, so a read that leaves them alone cannot
    // pass unnoticed.
    int minutes = 0;
    bool durationMode = true;
    ASSERT_TRUE(registry.ReadInt(QStringLiteral("Duration"), minutes));
    ASSERT_TRUE(registry.ReadBool(QStringLiteral("Sel Duration"), durationMode));
    EXPECT_EQ(minutes, 42);
    EXPECT_FALSE(durationMode);
    registry.Close();

    CZoomLog again(kBase, kBase + kLast, kBase, kBase + kLast, nullptr);
    EXPECT_TRUE(again.StopTimeButton()->isChecked());
    EXPECT_EQ(again.DurationMinutes(), 42);
    // The remembered mode is stop time, yet the first stop offered comes from the remembered 42
    // minutes and not from the end of the span passed in.
    EXPECT_EQ(again.SelectionEnd(), kBase + 42 * 60);

    // A saved duration longer than the log is cut to the log.
    CZoomLog shortLog(kBase, kBase + 600, kBase, kBase + 600, nullptr);
    // 600 s of log leave room for 10 minutes, less than the 42 just stored.
    EXPECT_EQ(shortLog.DurationMinutes(), 10);
}

TEST_F(LogGraphInteractionTest, ZoomByValueSpanIsAppliedRelativeToTheRoundedLogStart)
{
    LoadRecords(test::SecondRecords(3600));
    std::int64_t base = log.Header().startTime;
    base -= base % 5;
    // Queued before the command, which does not return until the modal dialog closes; the dialog's
    // own event loop runs this. One click on ">" moves the selection from 0..900 s to 900..1800 s,
    // counted from the start of the log.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CZoomLog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->JumpButton(2), Qt::LeftButton);
        dialog->accept();
    });
    Widget().RunCommand(kCmdZoomByValue);
    ASSERT_TRUE(frame.IsZoomed());
    EXPECT_EQ(frame.ZoomStart(), 900);
    EXPECT_EQ(frame.ZoomEnd(), 1800);
}

// --- Percentile dialog ---------------------------------------------------------------------------

TEST(PercentileDialogTest, RowsFollowTheirBoxesAndOkReadsLimitedLevels)
{
    CShowPercentileDlg::Flags flags{};
    flags[1] = true;
    const CShowPercentileDlg::Levels levels{99, 95, 90, 50, 25, 10, 1, 0.1};
    CShowPercentileDlg dialog(flags, levels);
    EXPECT_TRUE(dialog.Field(1)->isEnabled());
    EXPECT_FALSE(dialog.Field(0)->isEnabled());
    EXPECT_EQ(dialog.Field(7)->TextField()->text(), QStringLiteral("0.1"));
    dialog.Row(0)->click();
    EXPECT_TRUE(dialog.Field(0)->isEnabled());
    // Out of range on purpose: on OK it is limited to 100.
    dialog.Field(0)->TextField()->setText(QStringLiteral("250"));
    dialog.Field(1)->TextField()->setText(QStringLiteral("12,34"));
    // Switches row 1 off after its text was changed. The new level is still read on OK, so hiding
    // a percentile does not lose its value.
    dialog.Row(1)->click();
    dialog.accept();
    EXPECT_TRUE(dialog.ShownFlags()[0]);
    EXPECT_FALSE(dialog.ShownFlags()[1]);
    EXPECT_EQ(dialog.PercentileLevels()[0], 100.0);
    EXPECT_NEAR(dialog.PercentileLevels()[1], 12.34, 1e-9);  // a comma reads as the decimal point
    EXPECT_EQ(dialog.PercentileLevels()[7], 0.1);
}

TEST_F(LogGraphInteractionTest, SetupPercentileChangesWhatThePageShowsOnlyOnOk)
{
    LoadRecords(test::SecondRecords(600));
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CShowPercentileDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Row(3)->click();
        dialog->reject();
    });
    Widget().RunCommand(kCmdSetupPercentile);
    EXPECT_FALSE(frame.Settings().showPercentileN[3]);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CShowPercentileDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Row 3 must still be off here. Had the cancelled dialog left its click behind, this
        // second click would switch the row off again and the check for true would fail.
        dialog->Row(3)->click();
        dialog->Field(3)->TextField()->setText(QStringLiteral("42"));
        dialog->accept();
    });
    Widget().RunCommand(kCmdSetupPercentile);
    EXPECT_TRUE(frame.Settings().showPercentileN[3]);
    EXPECT_EQ(frame.Settings().percentileN[3], 42.0);
}

}  // namespace
}  // namespace quorvant
