// The SPL window as painted: font sizes, item texts, value colours, schemes, the overload
// banner, layouts and the two rulers.
#include <QImage>

#include <gtest/gtest.h>

#include "SplWindowTestSupport.h"
#include "display/SplColourScheme.h"
#include "display/SplItemTexts.h"
#include "display/SplRulerPainter.h"
#include "display/SplWindowPainter.h"

namespace quorvant {
namespace {

using test::CountColour;
using test::RenderSpl;

// The levels all differ, so an item that reads the wrong field shows a wrong number. Weighting 0
// is the A in the labels, and the hold of 101.4 dB also decides the scale of the level ruler
// further down.
SplWindowState LiveState()
{
    SplWindowState state;
    state.values.leq = 85.2;
    state.values.periodLeq = 84.0;
    state.values.rollingLeq = 83.5;
    state.values.lmaxSinceReset = 101.4;
    state.values.lmax = 97.3;
    state.values.lmin = 70.1;
    state.values.level = 88.8;
    state.values.peakNow = 110.0;
    state.values.peakMax = 121.5;
    state.values.weighting = 0;
    state.values.elapsedText = "01m05s";
    state.remaining.running = true;
    state.remaining.budgetValid = true;
    state.remaining.remainingLeq = 97.0;
    state.remaining.currentLeq = 88.0;
    state.remaining.targetLeq = 95.0;
    state.remaining.userPeriod = 60;
    return state;
}

TEST(SplWindowPaint, BigDigitsFollowTheWidth)
{
    // The big size is the width divided by 11, rounded: 440 gives 40 and 1920 gives 174.5, so 175.
    // Medium is half of the big size and small a third of it. The two letters of "AU" need more
    // room, hence the divisor 12 there.
    const auto at440 = SplWindowPainter::Sizes(440, 0, 96);
    EXPECT_EQ(at440.big, 40);
    EXPECT_EQ(at440.small, 13);
    EXPECT_EQ(at440.medium, 20);
    EXPECT_EQ(at440.tiny, 6);
    EXPECT_EQ(SplWindowPainter::Sizes(440, 5, 96).big, 37);  // "AU": 440 / 12
    EXPECT_EQ(SplWindowPainter::Sizes(1920, 0, 96).big, 175);
    EXPECT_EQ(SplWindowPainter::Sizes(10, 0, 96).big, 4);  // never below 4 pixels
}

TEST(SplWindowPaint, LabelsAndValuesOfTheItems)
{
    SplWindowState state = LiveState();
    state.values.fast = false;
    state.values.historySeconds = 300;
    state.values.exceedancesInHistory = 3;
    state.values.exceedanceTotal = 12;
    // Differs from the "01m05s" in the values, so the elapsed time row proves that the text of the
    // running budget is the one shown.
    state.remaining.elapsedText = "10m00s";
    struct Case {
        int item;
        const char* box;
        const char* line;
        const char* boxValue;
        const char* lineValue;
    };
    // A box label ends in a colon, while a line label has none and the line's value brings ": "
    // along, so the joined line has just one. Slow response puts the S in "LAS"; the peak is
    // labelled C although the weighting is A. The lengths in the labels come from the state: 300
    // seconds of history read "5min", a user period of 60 reads "1min".
    const Case cases[] = {
        {kSplContinuousLeq, "Continuous LAeq:", "Continuous LAeq", "85.2dB", ": 85.2dB"},
        {kSplMaxHold, "LASmax hold:", "LASmax hold", "101.4dB", ": 101.4dB"},
        {kSplLevel, "LAS:", "LAS", "88.8dB", ": 88.8dB"},
        {kSplPeakHold, "LCpeak hold:", "LCpeak hold", "121.5dB", ": 121.5dB"},
        {kSplWhatsLeft, "What's Left (LAeq):", "What's Left (LAeq)", "97.0dB", ": 97.0dB"},
        {kSplUserPeriodLeq, "1min Period LAeq:", "1min Period LAeq", "0.0dB", ": 0.0dB"},
        {kSplPeriodPeakCount, "5min Peak Count:", "5min Peak Count", "3", ": 3"},
        {kSplContPeakCount, "Cont. Peak Count:", "Cont. Peak Count", "12", ": 12"},
        {kSplElapsedTime, "Elapsed Time:", "Elapsed Time", "10m00s", ": 10m00s"},
        {99, "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplItemTexts::BoxLabel(c.item, state), QString::fromUtf8(c.box)) << c.item;
        EXPECT_EQ(SplItemTexts::LineLabel(c.item, state), QString::fromUtf8(c.line)) << c.item;
        EXPECT_EQ(SplItemTexts::BoxValue(c.item, state), QString::fromUtf8(c.boxValue)) << c.item;
        EXPECT_EQ(SplItemTexts::LineValue(c.item, state), QString::fromUtf8(c.lineValue)) << c.item;
    }
    EXPECT_EQ(SplItemTexts::PeriodText(30), QStringLiteral("30sec"));
    // Whole units are cut, not rounded: 3599 seconds are 59.98 minutes and read "59min".
    EXPECT_EQ(SplItemTexts::PeriodText(3599), QStringLiteral("59min"));
    EXPECT_EQ(SplItemTexts::PeriodText(7200), QStringLiteral("2hour"));
    state.values.weighting = 5;
    EXPECT_EQ(SplItemTexts::LineLabel(kSplLmax, state), QStringLiteral("LAUSmax"));
}

TEST(SplWindowPaint, ValuesWithoutAReadingShowDashes)
{
    SplWindowState state = LiveState();
    // The limits differ by kind: an Leq counts as missing at -200 dB and below, a peak already at
    // 0 dB and below. One value of each pair sits exactly on its limit, the other beyond it.
    state.values.periodLeq = -200.0;
    state.values.rollingLeq = -250.0;
    state.values.peakNow = 0.0;
    state.values.peakMax = -1.0;
    for (int item : {kSplPeriodLeq, kSplRollingLeq, kSplPeak, kSplPeakHold}) {
        EXPECT_EQ(SplItemTexts::BoxValue(item, state), QStringLiteral("---.-dB")) << item;
        EXPECT_EQ(SplItemTexts::LineValue(item, state), QStringLiteral(": ---.-dB")) << item;
    }
    state.remaining.budgetValid = false;  // used up
    EXPECT_EQ(SplItemTexts::BoxValue(kSplWhatsLeft, state), QStringLiteral("---.-dB"));
    EXPECT_EQ(SplItemTexts::ValueColour(kSplWhatsLeft, state, true), kSplGrey);
    // Made valid again before running is cleared, so that each of the two flags is shown to bring
    // the dashes by itself.
    state.remaining.budgetValid = true;
    state.remaining.running = false;  // waiting or finished
    EXPECT_EQ(SplItemTexts::BoxValue(kSplWhatsLeft, state), QStringLiteral("---.-dB"));
}

TEST(SplWindowPaint, ValueColoursFollowTheWarningsAndTheGuideline)
{
    const SplColourScheme scheme = SplColourScheme::ForChoice(0);
    const QColor label = scheme.Entry(SplColourScheme::kLabel);
    const QColor alarm = scheme.Entry(SplColourScheme::kAlarm);
    struct Case {
        int guideline;
        int item;
        double value;
        bool overload;
        bool inBox;
        bool budgetRunning;
        QColor expected;
    };
    // Under guideline 4 a middle colour lies between green and red: 94.9 is green, 96.0 takes the
    // budget colour and 99.0 is red. Guideline 0 goes straight from green to red at the Leq
    // warning. Leq and Lmax change on reaching their warning, the peak only above it, so 135.0
    // keeps the label colour and 135.1 does not. Overload wins over a low value, as the rows with
    // 50.0 and 60.0 show.
    const Case cases[] = {
        {4, kSplContinuousLeq, 96.0, false, true, true, scheme.Entry(SplColourScheme::kBudget)},
        {4, kSplContinuousLeq, 99.0, false, true, true, kSplRed},
        {4, kSplContinuousLeq, 94.9, false, true, true, kSplGreen},
        {4, kSplContinuousLeq, 50.0, true, true, true, kSplRed},
        {0, kSplContinuousLeq, 96.0, false, true, true, kSplGreen},  // Leq warning 97
        {0, kSplContinuousLeq, 97.0, false, true, true, kSplRed},
        {0, kSplLmax, 104.9, false, true, true, label},  // Lmax warning 105
        {0, kSplLmax, 105.0, false, true, true, alarm},
        {0, kSplLevel, 60.0, true, false, true, alarm},
        {0, kSplPeak, 135.0, false, true, true, label},  // above the LCpeak warning only
        {0, kSplPeak, 135.1, false, true, true, alarm},
        {0, kSplCurrentLeq, 50.0, false, true, false, kSplGrey},    // box, budget not running
        {0, kSplCurrentLeq, 50.0, false, false, false, kSplGreen},  // a line keeps the rule
        {0, kSplTargetLeq, 50.0, false, false, true, scheme.Entry(SplColourScheme::kBudget)},
        {0, kSplTargetLeq, 50.0, true, false, true, scheme.Entry(SplColourScheme::kBudgetAlarm)},
        {0, kSplElapsedTime, 0.0, true, false, true, alarm},
        {0, kSplContPeakCount, 105.0, false, false, true, alarm},  // coloured by the level
    };
    for (const Case& c : cases) {
        SplWindowState state = LiveState();
        state.guideline = c.guideline;
        state.leqWarning = 97.0;
        state.lmaxWarning = 105.0;
        state.peakWarning = 135.0;
        state.values.overload = c.overload;
        state.remaining.running = c.budgetRunning;
        // The case's value goes into every field that the table's items are coloured by, so a row
        // needs no field name. The peak count itself is never set: its row turns to alarm because
        // the level is at 105.
        state.values.leq = state.values.lmax = state.values.level = state.values.peakNow =
            state.remaining.currentLeq = state.remaining.targetLeq = c.value;
        EXPECT_EQ(SplItemTexts::ValueColour(c.item, state, c.inBox), c.expected)
            << "item " << c.item << " value " << c.value << " guideline " << c.guideline;
    }
}

TEST(SplWindowPaint, EachSchemeColoursBackgroundAndPanels)
{
    const QColor backgrounds[] = {{96, 96, 192}, {32, 32, 112}, {0, 40, 0}};
    const QColor panels[] = {{0, 0, 96}, {0, 0, 80}, {0, 80, 0}};
    for (int choice = 0; choice < 3; ++choice) {
        SplWindowState state = LiveState();
        state.colourChoice = choice;
        const QImage image = RenderSpl(state, {800, 600});
        test::SaveRenderIfAsked(image, QStringLiteral("scheme%1").arg(choice));
        // Pixel (1, 1) lies in the margin around the boxes and (6, 6) just inside the upper left
        // one, so the pair tells background from panel.
        EXPECT_EQ(image.pixelColor(1, 1), backgrounds[choice]) << choice;
        EXPECT_EQ(image.pixelColor(6, 6), panels[choice]) << choice;
        // The gap between the two boxes is background colour down to the bottom.
        EXPECT_EQ(image.pixelColor(397, 590), backgrounds[choice]) << choice;
    }
    // An unknown choice falls back to the first scheme.
    SplWindowState state = LiveState();
    state.colourChoice = 7;
    EXPECT_EQ(RenderSpl(state, {800, 600}).pixelColor(1, 1), backgrounds[0]);
}

TEST(SplWindowPaint, OverloadTurnsTheWindowRedWithTheBanner)
{
    SplWindowState state = LiveState();
    const QImage calm = RenderSpl(state, {800, 600});
    state.values.overload = true;
    const QImage overloaded = RenderSpl(state, {800, 600});
    test::SaveRenderIfAsked(overloaded, QStringLiteral("overload"));
    EXPECT_EQ(overloaded.pixelColor(1, 1), QColor(192, 0, 0));
    EXPECT_EQ(overloaded.pixelColor(6, 6), QColor(96, 0, 0));
    const QColor alarm(255, 80, 80);
    // The banner sits in the middle of the lower area, in the alarm colour.
    const QRect middle(0, 150, 800, 250);
    EXPECT_GT(CountColour(overloaded, middle, alarm), 500);
    // The calm window may have some alarm colour of its own, so its count is compared with the
    // overloaded one instead of with zero.
    EXPECT_LT(CountColour(calm, middle, alarm), CountColour(overloaded, middle, alarm) / 4);
}

TEST(SplWindowPaint, EmptyLayoutShowsOnlyFramesTitleAndResetButton)
{
    SplWindowState state = LiveState();
    for (int place = 0; place < SplWindowLayout::kPlaceCount; ++place) {
        state.layout.Place(place) = kSplNone;
    }
    // Elapsed time, ruler and remaining panel are not among the places cleared by the loop and
    // must be switched off one by one.
    state.layout.showElapsedTime = 0;
    state.layout.rulerItem = kSplNone;
    state.showRemaining = false;
    SplPaintResult result;
    const QImage image = RenderSpl(state, {800, 600}, &result);
    test::SaveRenderIfAsked(image, QStringLiteral("empty-layout"));
    const QColor panel(0, 0, 96);
    const QColor label(255, 255, 128);
    // Nothing but panel colour in the boxes.
    const QRect boxes(8, 8, 784, 60);
    EXPECT_EQ(CountColour(image, boxes, label), 0);
    // Nine tenths of the 784 x 60 pixels, 42336 of 47040, must be panel colour; the rest leaves
    // room for the frames and the gap between the boxes.
    EXPECT_GT(CountColour(image, boxes, panel), boxes.width() * boxes.height() * 9 / 10);
    EXPECT_FALSE(result.resetButton.isEmpty());
    EXPECT_FALSE(result.rulerDrawn);
    EXPECT_FALSE(result.panelPosition.has_value());
    // "Information:" is the only text of the lower area besides the button.
    const QRect info(0, result.resetButton.top(), result.resetButton.left() - 2, 200);
    EXPECT_GT(CountColour(image, info, label), 20);
}

TEST(SplWindowPaint, EveryItemKindCanTakeEveryPlace)
{
    SplWindowState state = LiveState();
    // The range runs from "none" up to and including the item count, and IsSplItem, not the loop,
    // decides what to expect. A number it refuses must leave the box without a single label pixel,
    // whichever place holds it.
    for (int item = kSplNone; item <= kSplItemCount; ++item) {
        for (int place = 0; place < SplWindowLayout::kPlaceCount; ++place) {
            state.layout.Place(place) = item;
        }
        state.layout.rulerItem = item;
        SplPaintResult result;
        const QImage image = RenderSpl(state, {1024, 768}, &result);
        const QRect upperLeft(8, 8, 400, 20);
        const int labels = CountColour(image, upperLeft, QColor(255, 255, 128));
        if (IsSplItem(item)) {
            EXPECT_GT(labels, 10) << "item " << item;
        } else {
            EXPECT_EQ(labels, 0) << "item " << item;
        }
    }
}

TEST(SplWindowPaint, LevelRulerScaleCoversHundredDecibelsAboveTheHold)
{
    struct Case {
        double hold;
        double top;
    };
    // The top is a multiple of ten, never under 100, with some room above the hold: 99.0 still
    // fits under 100, but 99.5 already moves the top to 110, and a hold of exactly 120 gives 130.
    const Case cases[] = {{0.0, 100.0},   {95.0, 100.0},   {99.0, 100.0}, {99.5, 110.0},
                          {120.0, 130.0}, {-150.0, 100.0}, {140.0, 150.0}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(SplRulerPainter::LevelScaleTop(c.hold), c.top) << c.hold;
    }
    EXPECT_TRUE(SplRulerPainter::IsRulerItem(kSplPeak));
    EXPECT_FALSE(SplRulerPainter::IsRulerItem(kSplContinuousLeq));
}

// The bar of a ruler drawn in `colour`, counted in the ruler's strip.
int RulerPixels(const QImage& image, QColor colour)
{
    // The strip is tied to the bottom edge: in a picture 900 pixels high it covers rows 760 to
    // 809. If the ruler is moved, these numbers have to follow.
    return CountColour(image, QRect(0, image.height() - 140, image.width(), 50), colour);
}

TEST(SplWindowPaint, LevelRulerBarTurnsToAlarmAtTheWarning)
{
    SplWindowState state = LiveState();
    state.showRemaining = false;
    state.layout.rulerItem = kSplLevel;
    state.values.level = 80.0;
    SplPaintResult result;
    const QImage calm = RenderSpl(state, {1200, 900}, &result);
    ASSERT_TRUE(result.rulerDrawn);
    const QColor label(255, 255, 128);
    const QColor alarm(255, 80, 80);
    // 80 dB on a scale 10..110: the bar covers about 70 % of the box.
    EXPECT_GT(RulerPixels(calm, label), 0.6 * 1170 * 10);
    // At 106 dB the scale still ends at 110, so the bar covers about 96 %. The whole bar changes
    // colour, not just the part above the warning; a partly coloured one would miss the 80 % asked
    // for.
    state.values.level = 106.0;
    const QImage loud = RenderSpl(state, {1200, 900});
    EXPECT_GT(RulerPixels(loud, alarm), 0.8 * 1170 * 10);
}

TEST(SplWindowPaint, RulerGivesWayToTextLines)
{
    SplWindowState state = LiveState();
    state.showRemaining = false;
    // The same result goes into each render, so each render has to write both flags anew. After
    // the picture with the footer, a flag left untouched would still be true for the low window.
    SplPaintResult result;
    RenderSpl(state, {1200, 900}, &result);
    EXPECT_TRUE(result.rulerDrawn);
    EXPECT_FALSE(result.footerDrawn);  // no logo, no footer
    state.logo = QImage(400, 82, QImage::Format_RGB32);
    state.logo.fill(Qt::black);
    const QImage withFooter = RenderSpl(state, {1200, 900}, &result);
    EXPECT_TRUE(result.footerDrawn);
    // Twenty pixels above the bottom edge at the far left, where the black logo must show.
    EXPECT_EQ(withFooter.pixelColor(10, 880), QColor(Qt::black));
    RenderSpl(state, {1200, 420}, &result);  // the lines reach into the strip
    EXPECT_FALSE(result.rulerDrawn);
    EXPECT_FALSE(result.footerDrawn);
}

TEST(SplWindowPaint, RemainingRulerShowsTheLeqSoFarAgainstTheTarget)
{
    struct Case {
        double current;
        bool running;
        QColor bar;
    };
    // The bar runs between the target of 95 and the Leq so far: green while below the target, red
    // beyond it. The last case repeats 101.0 with the budget not running, so its grey comes from
    // the flag and not from the level.
    const Case cases[] = {
        {88.0, true, QColor(0, 220, 0)},
        {101.0, true, QColor(255, 0, 0)},
        {101.0, false, QColor(160, 160, 160)},
    };
    for (const Case& c : cases) {
        SplWindowState state = LiveState();
        state.layout.remainingRulerInstead = 1;
        state.remaining.targetLeq = 95.0;
        state.remaining.currentLeq = c.current;
        state.remaining.running = c.running;
        SplPaintResult result;
        const QImage image = RenderSpl(state, {1200, 900}, &result);
        ASSERT_TRUE(result.rulerDrawn);
        // 6 dB of a 40 dB scale over about 1170 pixels: some 175 columns of bar.
        EXPECT_GT(RulerPixels(image, c.bar), 120 * 8) << c.current;
    }
}

}  // namespace
}  // namespace quorvant

namespace quorvant {
namespace {

// A limit profile's alarm puts a banner across the foot of the window, red with white text for
// an open alarm, amber with black text over a warning level, and colours the big digits alike.
TEST(SplWindowPaint, AProfilesAlarmOrWarningShowsABannerAndColoursTheBigDigits)
{
    const QRect bigDigits(0, 30, 800, 60);
    // The last 40 rows of the 600, where the banner goes.
    const QRect foot(0, 560, 800, 40);
    struct Case {
        SplAlarmBanner::Level level;
        QColor colour;
    };
    for (const Case& c : {Case{SplAlarmBanner::Level::Limit, kSplRed},
                          Case{SplAlarmBanner::Level::Warning, kSplAmber}}) {
        // Built anew in each pass, so the calm picture never carries the alarm of the pass before.
        SplWindowState state = LiveState();
        const QImage calm = RenderSpl(state, {800, 600});
        state.alarm = {c.level, QStringLiteral("ALARM LAeq 15 min åäö 101.2 dB (limit 100 dB)")};
        const QImage raised = RenderSpl(state, {800, 600});
        test::SaveRenderIfAsked(raised, QStringLiteral("profile-alarm"));
        // Half of the strip's 32000 pixels must have the banner's colour; the text and edges may
        // take the rest.
        EXPECT_GT(CountColour(raised, foot, c.colour), 800 * 20) << c.colour.name().toStdString();
        // Zero is exact here: neither colour may occur in these areas without an alarm, so the
        // counts above can only come from the banner and the recoloured digits.
        EXPECT_EQ(CountColour(calm, foot, c.colour), 0);
        EXPECT_GT(CountColour(raised, bigDigits, c.colour), 500);
        EXPECT_EQ(CountColour(calm, bigDigits, c.colour), 0);
    }
}

}  // namespace
}  // namespace quorvant
