#pragma once

#include <QString>

namespace quorvant {

// The latest weather values the window shows, with the wind chill worked out from them, and the
// units chosen for speed and temperature. The device's "not available" is -255 (a negative wind
// speed or direction counts as not available too); a wind chill of -254 means calm air.
struct WeatherState {
    static constexpr double kNotAvailable = -255.0;
    static constexpr double kCalm = -254.0;

    enum SpeedUnit { kMetresPerSecond = 0, kKilometresPerHour = 1, kMilesPerHour = 2 };
    enum TemperatureUnit { kCelsius = 0, kFahrenheit = 1 };

    double temperature = kNotAvailable;    // degrees Celsius
    double humidity = kNotAvailable;       // percent
    double windSpeed = kNotAvailable;      // m/s
    double windDirection = kNotAvailable;  // degrees from North, clockwise
    double windChill = kNotAvailable;      // degrees Celsius
    int speedUnit = kMetresPerSecond;
    int temperatureUnit = kCelsius;

    // Stores the four values and works out the wind chill.
    void SetWeather(double celsius, double percent, double metresPerSecond, double degrees);

    // Below 0.5 m/s the air is calm; without temperature or wind there is no wind chill.
    static double WindChill(double celsius, double metresPerSecond);
    // The 16-point name of a direction: exact for the eight main points, else the point between.
    static QString CompassPoint(double degrees);
    static double SpeedInUnit(double metresPerSecond, int unit);
    static double TemperatureInUnit(double celsius, int unit);
    // The lowest mark of a thermometer showing `value` (in its unit): the scale of six tens
    // starts one ten below the value's ten, at most at 0 degrees Celsius or 60 Fahrenheit.
    static int ThermometerBottom(double value, int unit);
    // "3.4m/s", "12.2km/h", "104mph": one decimal below 100, none from 100 on.
    static QString SpeedText(double metresPerSecond, int unit);
    static QString TemperatureText(double celsius, int unit);
};

}  // namespace quorvant
