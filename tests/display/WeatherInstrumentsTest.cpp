/*
 * Checks the weather values and their texts first, then the instruments painted from them. The
 * painter tests fill a WeatherState through SetWeather, render one instrument into a small image
 * and read single pixels or one pixel column. A bar's length is thus judged by counting rows of
 * its colour.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "display/WeatherPainter.h"
#include "display/WeatherState.h"

namespace quorvant {
namespace {

TEST(WeatherState, WindChillAndItsCalmAndInvalidStates)
{
    EXPECT_NEAR(WeatherState::WindChill(10.0, 5.0), 7.63, 0.005);
    // Calm ends between 0.4 and 0.5 m/s; 0.5 itself already gets a wind chill.
    EXPECT_EQ(WeatherState::WindChill(10.0, 0.4), WeatherState::kCalm);
    EXPECT_NE(WeatherState::WindChill(10.0, 0.5), WeatherState::kCalm);
    // -255 marks a missing reading, and either input missing leaves no wind chill.
    EXPECT_EQ(WeatherState::WindChill(10.0, -255.0), WeatherState::kNotAvailable);
    EXPECT_EQ(WeatherState::WindChill(-255.0, 5.0), WeatherState::kNotAvailable);
    WeatherState state;
    state.SetWeather(10.0, 71.0, 5.0, 200.0);
    EXPECT_NEAR(state.windChill, 7.63, 0.005);
}

TEST(WeatherState, CompassPointsThermometerScalesAndTexts)
{
    const std::pair<double, const char*> points[] = {
        {0, "N"},    {1, "NNE"},   {44.9, "NNE"}, {45.9, "NE"}, {90, "E"},     {134, "ESE"},
        {135, "SE"}, {179, "SSE"}, {180, "S"},    {200, "SSW"}, {225, "SW"},   {250, "WSW"},
        {270, "W"},  {300, "WNW"}, {315, "NW"},   {316, "NNW"}, {359.9, "NNW"}};
    // Whole degrees decide: 45.9 counts as 45 and is NE, while 44.9 counts as 44 and is NNE. Only
    // multiples of 45 get the short names, and whatever lies between two of them gets the point
    // between.
    for (const auto& [degrees, name] : points) {
        EXPECT_EQ(WeatherState::CompassPoint(degrees), QString::fromLatin1(name)) << degrees;
    }
    // The value is given in the unit shown, unlike TemperatureText below, which converts from
    // Celsius: 23.4 * 1.8 + 32 = 74.12, shown as 74.
    EXPECT_EQ(WeatherState::ThermometerBottom(23.4, WeatherState::kCelsius), 0);
    EXPECT_EQ(WeatherState::ThermometerBottom(-15.0, WeatherState::kCelsius), -30);
    EXPECT_EQ(WeatherState::ThermometerBottom(75.0, WeatherState::kFahrenheit), 60);
    EXPECT_EQ(WeatherState::ThermometerBottom(14.0, WeatherState::kFahrenheit), 0);
    EXPECT_EQ(WeatherState::SpeedText(3.4, WeatherState::kMetresPerSecond),
              QStringLiteral("3.4m/s"));
    // Speeds come in as m/s: 3.4 * 3.6 = 12.24, shown as 12.2.
    EXPECT_EQ(WeatherState::SpeedText(3.4, WeatherState::kKilometresPerHour),
              QStringLiteral("12.2km/h"));
    EXPECT_EQ(WeatherState::SpeedText(50.0, WeatherState::kMilesPerHour), QStringLiteral("112mph"));
    EXPECT_EQ(WeatherState::TemperatureText(23.4, WeatherState::kFahrenheit),
              QString::fromUtf8("74\u00b0F"));
}

// Rows of the column through the middle of the bar that carry `colour`.
int BarPixels(const QImage& image, const QColor& colour, int x)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        rows += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return rows;
}

QImage Render(WeatherInstrument instrument, const WeatherState& state)
{
    QImage image(120, 260, QImage::Format_RGB32);
    // A colour the tests never look for, so a spot left unpainted cannot pass for grey or white.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    WeatherPainter::Paint(painter, image.rect(), instrument, state);
    return image;
}

TEST(WeatherPainter, WindSpeedBarFollowsEachUnitsScale)
{
    WeatherState state;
    state.SetWeather(10.0, 50.0, 10.0, 90.0);
    const int x = 120 / 2 + 2;  // inside the bar
    // 10 m/s is a fifth of 0..50 m/s and of 0..180 km/h, 22.4 mph is 0.186 of 0..120 mph.
    const double shares[] = {0.2, 0.2, 22.369362920544025 / 120.0};
    int heights[3] = {};
    for (int unit = 0; unit < 3; ++unit) {
        state.speedUnit = unit;
        heights[unit] =
            BarPixels(Render(WeatherInstrument::WindSpeed, state), WeatherPainter::kBlueBar, x);
        // Makes sure there is a real bar before its height is used as a divisor.
        EXPECT_GT(heights[unit], 20) << unit;
    }
    EXPECT_NEAR(heights[1], heights[0], 1);
    // 0.186 / 0.2 is about 0.93, so the mph bar is slightly shorter.
    EXPECT_NEAR(heights[2] / double(heights[0]), shares[2] / shares[0], 0.03);
    state.SetWeather(10.0, 50.0, 25.0, 90.0);  // a gale turns the bar red
    // The unit is still mph from the loop: 25 m/s are about 55.9 mph, 0.47 of the scale against
    // 0.2 before.
    EXPECT_GT(BarPixels(Render(WeatherInstrument::WindSpeed, state), WeatherPainter::kRedBar, x),
              heights[0]);
}

TEST(WeatherPainter, MissingValuesTurnTheInstrumentGrey)
{
    WeatherState state;
    // Temperature and wind direction are missing; humidity and a calm wind are present.
    state.SetWeather(-255.0, 60.0, 0.4, -255.0);
    const QColor grey(96, 96, 96);
    for (const WeatherInstrument instrument :
         {WeatherInstrument::Compass, WeatherInstrument::Temperature}) {
        EXPECT_FALSE(WeatherPainter::Available(instrument, state));
        EXPECT_EQ(Render(instrument, state).pixelColor(3, 3), grey);
    }
    // Humidity is there; the wind chill needs a temperature.
    EXPECT_EQ(Render(WeatherInstrument::Humidity, state).pixelColor(3, 3), QColor(Qt::white));
    EXPECT_FALSE(WeatherPainter::Available(WeatherInstrument::WindChill, state));
    // Calm air: the wind chill is there but its column is not drawn.
    state.SetWeather(-5.0, 60.0, 0.4, 10.0);
    EXPECT_TRUE(WeatherPainter::Available(WeatherInstrument::WindChill, state));
    const QImage calm = Render(WeatherInstrument::WindChill, state);
    EXPECT_EQ(calm.pixelColor(3, 3), QColor(Qt::white));
    EXPECT_LT(BarPixels(calm, WeatherPainter::kBlueBar, 120 / 2 + 2), 3);
    // The same column and colour as above, but now with a bar, which shows that the low count for
    // calm air is not a wrong place to look.
    const QImage cold = Render(WeatherInstrument::Temperature, state);
    EXPECT_GT(BarPixels(cold, WeatherPainter::kBlueBar, 120 / 2 + 2), 20);
}

}  // namespace
}  // namespace quorvant
