// The level meter: readout texts, the scale rules, and what a rendered meter looks like.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "core/qt/GRegistry.h"
#include "display/CVUDlg.h"
#include "display/VuMeterPainter.h"

namespace quorvant {
namespace {

constexpr QRgb kBackground = qRgb(0, 32, 64);
constexpr QRgb kOverload = qRgb(255, 32, 32);

// White is neither the scale's black nor a background colour, so an area the painter leaves out
// cannot pass for painted. The RGB32 format makes pixel() return opaque values that compare equal
// to qRgb().
QImage RenderState(const VuMeterState& state, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    VuMeterPainter::Paint(painter, image.rect(), state);
    return image;
}

// Counts exact matches only; a blended edge pixel is left out, which is why most callers compare
// with a threshold.
int CountPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

TEST(LevelMeter, ReadoutsShowOneDecimalBelowHundredDecibels)
{
    EXPECT_EQ(VuMeterPainter::ReadoutText(97.3), QStringLiteral("97.3"));
    EXPECT_EQ(VuMeterPainter::ReadoutText(100.0), QStringLiteral("100"));
    EXPECT_EQ(VuMeterPainter::ReadoutText(123.6), QStringLiteral("124"));
    EXPECT_EQ(VuMeterPainter::ReadoutText(-3.04), QStringLiteral("-3.0"));
    EXPECT_EQ(VuMeterPainter::WeightingLetters(5), QStringLiteral("AU"));
    EXPECT_EQ(VuMeterPainter::WeightingLetters(9), QString());
}

// The top is the lowest multiple of 5 that is not below the reference plus 2.5, then limited to
// -100..200. Rounding goes upwards for negative values too: -97.0 + 2.5 = -94.5 gives -90, not
// -95.
TEST(LevelMeter, DoubleClickSnapsTheTopAboveTheReference)
{
    struct Case {
        double reference;
        double top;
    };
    const Case cases[] = {
        {93.0, 100.0},     // 95.5 -> next multiple of 5
        {92.5, 95.0},      // 95.0 exactly is not below
        {300.0, 200.0},    // never above 200
        {-110.0, -100.0},  // never below -100
        {-97.0, -90.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(CVUDlg::DoubleClickTop(c.reference), c.top) << c.reference;
    }
}

TEST(LevelMeter, SetScaleRaisesTheTopToAtLeastTheRange)
{
    CVUDlg meter;
    meter.SetScale(60.0, 100.0);
    EXPECT_DOUBLE_EQ(meter.State().scaleTop, 100.0);
    // 62 becomes 102 and not 100: like 60 before it, the top is raised by 40, so it keeps its odd
    // 2 dB. A top already above the range, such as 130, stays.
    meter.SetScale(62.0, 100.0);
    EXPECT_DOUBLE_EQ(meter.State().scaleTop, 102.0);
    meter.SetScale(130.0, 100.0);
    EXPECT_DOUBLE_EQ(meter.State().scaleTop, 130.0);
}

TEST(LevelMeter, ScaleTopIsRememberedBetweenRuns)
{
    {
        // The inner block destroys this meter before the next one is built, as between two runs.
        CVUDlg meter;
        meter.SetScale(140.0, 100.0);
    }
    CVUDlg next;
    EXPECT_DOUBLE_EQ(next.State().scaleTop, 140.0);
    // The remembered top outlives this test, so 140 is replaced by 120 for whichever meter is
    // built next.
    next.SetScale(120.0, 100.0);
}

TEST(LevelMeter, ShortAreaShowsOnlyTheReadouts)
{
    VuMeterState state;
    state.bars[VuMeterState::kBarLevel1] = 110.0;
    const int readouts = VuMeterPainter::ReadoutsHeight();
    // 29 pixels below the readouts: no scale (black) at all.
    const QImage shortArea = RenderState(state, QSize(106, readouts + 30));
    EXPECT_EQ(CountPixels(shortArea, qRgb(0, 0, 0)), 0);
    // A tall area has the black scale and the bar.
    const QImage tall = RenderState(state, QSize(106, 400));
    EXPECT_GT(CountPixels(tall, qRgb(0, 0, 0)), 1000);
}

TEST(LevelMeter, OverloadOnEitherChannelTurnsTheBackgroundRed)
{
    VuMeterState state;
    // Pixel (1, 398) lies at the lower left edge of the 106 x 400 picture, clear of scale and
    // readouts, so it shows the plain background.
    EXPECT_EQ(RenderState(state, QSize(106, 400)).pixel(1, 398), kBackground);
    state.overload2 = true;
    EXPECT_EQ(RenderState(state, QSize(106, 400)).pixel(1, 398), kOverload);
    // Cleared before the other flag is set, so that each channel is shown to be enough on its own.
    state.overload2 = false;
    state.overload1 = true;
    EXPECT_EQ(RenderState(state, QSize(106, 400)).pixel(1, 398), kOverload);
}

TEST(LevelMeter, BarRisesWithTheLevelAndHoldMarksTakeTheirColour)
{
    VuMeterState state;  // top 120, range 100
    state.bars[VuMeterState::kBarLevel1] = 60.0;
    const QImage low = RenderState(state, QSize(106, 400));
    state.bars[VuMeterState::kBarLevel1] = 100.0;
    const QImage high = RenderState(state, QSize(106, 400));
    // The bar covers the black scale, so a higher level leaves less black. The scale runs from 20
    // to 120 dB: 60 dB reaches 40 dB up, 100 dB reaches 80.
    EXPECT_GT(CountPixels(low, qRgb(0, 0, 0)), CountPixels(high, qRgb(0, 0, 0)));

    // Hold at 110 dB, above the peak reference (0) - 2: a red mark across the bar.
    state.bars[VuMeterState::kBarLevel1] = 0.0;
    // With the level at 0 dB, below the scale's bottom of 20, no bar adds its own red or yellow to
    // the counts.
    state.bars[VuMeterState::kHold1] = 110.0;
    const QImage red = RenderState(state, QSize(106, 400));
    EXPECT_GE(CountPixels(red, qRgb(255, 0, 0)), 3 * 50);
    state.peakReference = 120.0;  // now below the reference: yellow
    const QImage yellow = RenderState(state, QSize(106, 400));
    EXPECT_GE(CountPixels(yellow, qRgb(255, 255, 0)), 3 * 50);
    // The few pixels allowed show that the mark changed colour and was not drawn a second time.
    EXPECT_LT(CountPixels(yellow, qRgb(255, 0, 0)), 10);
}

TEST(LevelMeter, RampRunsFromGreenThroughYellowToRed)
{
    // Rows count downwards, so the top has the smaller number. Row y12 is where the ramp is pure
    // yellow; the three checks pin the two ends and this turning point.
    const int top = 100;
    const int y12 = 150;
    const int bottom = 400;
    EXPECT_EQ(VuMeterPainter::BarRowColour(bottom, y12, top, bottom), QColor(0, 255, 0));
    EXPECT_EQ(VuMeterPainter::BarRowColour(y12, y12, top, bottom), QColor(255, 255, 0));
    EXPECT_EQ(VuMeterPainter::BarRowColour(top, y12, top, bottom), QColor(255, 0, 0));
}

TEST(LevelMeter, TooltipNamesMicrophoneClassAndRate)
{
    // The name is the file name without folder and extension, and the sensitivity is padded to
    // three decimals.
    EXPECT_EQ(CVUDlg::TooltipText(QStringLiteral("/data/mics/Front Mic.mic"), 1, 0.05, 250),
              QStringLiteral("Mic: Front Mic [Class 1]  Sensitivity: 0.050V/Pa         Device: "
                             "Norvex, 250ms reading rate"));
    EXPECT_TRUE(CVUDlg::TooltipText(QString(), 7, 1.0, 125)
                    .startsWith(QStringLiteral("Mic: <Unspecified> [Unknown class]")));
}

}  // namespace
}  // namespace quorvant
