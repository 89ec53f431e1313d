// The weather window on the simulated device: fed at each interval close, its units remembered.
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "app/dialogs/CWeatherDlg.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CommandRules.h"
#include "monitor/CMonitorEngine.h"

namespace quorvant {
namespace {

class WeatherWindow : public test::DemoDeviceFixture {};

TEST_F(WeatherWindow, ToolbarButtonOpensAWindowTheEngineFeeds)
{
    test::RecordingSink sink;
    CMainFrame frame(&sink);
    const SessionDeviceLink link = Link();
    frame.show();
    frame.Start(QString(), &link);
    CMonitorEngine* engine = frame.View().Engine();
    ASSERT_NE(engine, nullptr);
    // Set after the start and kept short, so that an interval closes well within the waits below.
    frame.View().Settings().Settings().logInterval = 1.0;
    frame.View().Settings().Settings().logWeather = 0;  // read for the window only
    QAction* button = frame.Action(kCmdWeatherWindow);
    ASSERT_NE(button, nullptr);
    // Enabled as soon as the device has told it has weather sensors, without a menu opening.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 10000));
    button->trigger();
    CWeatherDlg& window = frame.View().WeatherWindow();
    EXPECT_TRUE(window.IsOpen());
    EXPECT_TRUE(button->isChecked());
    // A negative direction means that no reading has come yet. The temperature is compared with
    // -255, the mark of an absent value, and not with zero, because frost is a valid reading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.State().windDirection >= 0.0; }, 15000));
    EXPECT_GT(window.State().temperature, -255.0);
    EXPECT_GE(window.State().humidity, 0.0);
    EXPECT_GT(window.State().windChill, -255.0);
    button->trigger();
    EXPECT_FALSE(window.IsOpen());
    EXPECT_FALSE(button->isChecked());
    // The link is declared after the frame and so is destroyed before it; the view is shut down
    // while both still exist.
    frame.View().Shutdown();
}

TEST_F(WeatherWindow, OpensFilledFromTheDeviceBeforeAnyIntervalCloses)
{
    test::RecordingSink sink;
    CMainFrame frame(&sink);
    const SessionDeviceLink link = Link();
    frame.show();
    frame.Start(QString(), &link);
    frame.View().Settings().Settings().logInterval = 600.0;  // no interval closes meanwhile
    frame.View().Settings().Settings().logWeather = 0;
    QAction* button = frame.Action(kCmdWeatherWindow);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 10000));
    button->trigger();
    CWeatherDlg& window = frame.View().WeatherWindow();
    // Three seconds are far below the interval of 600, so a reading seen here cannot come from an
    // interval close. Only the temperature is waited for; direction and humidity are then read at
    // once and must have come with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.State().temperature > -255.0; }, 3000));
    EXPECT_GE(window.State().windDirection, 0.0);
    EXPECT_GE(window.State().humidity, 0.0);
    frame.View().Shutdown();
}

TEST_F(WeatherWindow, ChosenUnitsAreRememberedOnClose)
{
    {
        // The first window is closed and destroyed before the second is built, so the second can
        // know the units only from what was stored.
        CWeatherDlg window;
        window.Show();
        window.SpeedUnitList()->setCurrentIndex(2);        // mph
        window.TemperatureUnitList()->setCurrentIndex(1);  // Fahrenheit
        EXPECT_EQ(window.State().speedUnit, WeatherState::kMilesPerHour);
        window.reject();
    }
    CWeatherDlg again;
    EXPECT_EQ(again.State().speedUnit, WeatherState::kMilesPerHour);
    EXPECT_EQ(again.State().temperatureUnit, WeatherState::kFahrenheit);
    EXPECT_EQ(again.SpeedUnitList()->currentText(), QStringLiteral(" mph"));
    // Values given while closed are kept for the next opening and drawn from the state alone.
    again.SetWeather(10.0, 71.0, 5.0, 200.0);
    // The wind chill is compared on the scale of the values passed in: 10.0 degrees give 7.63,
    // although mph and Fahrenheit are the units carried over.
    EXPECT_NEAR(again.State().windChill, 7.63, 0.005);
    const QImage image = again.Render(QSize(120, 260));
    // The given size is that of one panel: five panels of 120 side by side make 600. Pixel 120 + 5
    // therefore lies in the second panel, which is white with a wind speed and grey once the speed
    // is -255.
    EXPECT_EQ(image.size(), QSize(600, 260));
    EXPECT_EQ(image.pixelColor(120 + 5, 5), QColor(Qt::white));  // wind speed is there
    again.SetWeather(10.0, 71.0, -255.0, -255.0);
    EXPECT_EQ(again.Render(QSize(120, 260)).pixelColor(120 + 5, 5), QColor(96, 96, 96));
}

}  // namespace
}  // namespace quorvant
