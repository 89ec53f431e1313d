/*
 * Holds the weather readings in fixed base units, Celsius and m/s, and converts them only when
 * they are shown. SetWeather stores a set of readings together with the wind chill derived from
 * it, while the static helpers turn single values into units, names, scale starts and text.
 * Missing readings stay in the fields as markers, so users must test for them before showing a
 * converted value.
 */
#include "display/WeatherState.h"

#include <cmath>

#include "display/PrintfNumber.h"

namespace quorvant {
namespace {

constexpr double kCalmBelow = 0.5;  // m/s
constexpr double kKmhPerMs = 3.6;
constexpr double kMphPerMs = 2.2369362920544025;

}  // namespace

void WeatherState::SetWeather(double celsius, double percent, double metresPerSecond,
                              double degrees)
{
    temperature = celsius;
    humidity = percent;
    windSpeed = metresPerSecond;
    windDirection = degrees;
    windChill = WindChill(celsius, metresPerSecond);
}

double WeatherState::WindChill(double celsius, double metresPerSecond)
{
    // Missing input is tested before calm, because a missing wind of -255 is also below 0.5 and
    // would otherwise be reported as calm.
    if (celsius <= kNotAvailable || metresPerSecond < 0.0) {
        return kNotAvailable;
    }
    if (metresPerSecond < kCalmBelow) {
        return kCalm;
    }
    // The formula takes the wind in m/s: at 0 degrees and 10 m/s the power is about 1.445, which
    // gives about -7.0.
    const double wind = std::pow(metresPerSecond, 0.16);
    return celsius * 0.6215 + 13.126667 - 13.924748 * wind + 0.4875195 * celsius * wind;
}

QString WeatherState::CompassPoint(double degrees)
{
    static const char* const kMain[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    static const char* const kBetween[] = {"NNE", "ENE", "ESE", "SSE", "SSW", "WSW", "WNW"};
    const long whole = static_cast<long>(degrees);  // truncated, as the text shows it
    if (whole >= 0 && whole < 360) {
        if (whole % 45 == 0) {
            return QString::fromLatin1(kMain[whole / 45]);
        }
        // kBetween has seven entries, so this bound keeps the index at 6 or below; 316 to 359
        // degrees reach the NNW at the end. For example, 50 / 45 = 1 gives ENE.
        if (whole < 315) {
            return QString::fromLatin1(kBetween[whole / 45]);
        }
    }
    return QStringLiteral("NNW");
}

double WeatherState::SpeedInUnit(double metresPerSecond, int unit)
{
    switch (unit) {
        case kKilometresPerHour:
            return metresPerSecond * kKmhPerMs;
        case kMilesPerHour:
            return metresPerSecond * kMphPerMs;
        default:
            return metresPerSecond;
    }
}

double WeatherState::TemperatureInUnit(double celsius, int unit)
{
    return unit == kFahrenheit ? celsius * 1.8 + 32.0 : celsius;
}

int WeatherState::ThermometerBottom(double value, int unit)
{
    // Climbs in tens to the first mark not below value - 9, then steps back one: -12 stops at -20
    // and yields -30, giving a scale from -30 to 30.
    int bottom = -200;
    while (bottom < value - 9.0) {
        bottom += 10;
    }
    bottom -= 10;
    const int highest = unit == kFahrenheit ? 60 : 0;
    return bottom > highest ? highest : bottom;
}

QString WeatherState::SpeedText(double metresPerSecond, int unit)
{
    const double value = SpeedInUnit(metresPerSecond, unit);
    switch (unit) {
        case kKilometresPerHour:
            return PrintfNumber("%.*lfkm/h", value < 100.0 ? 1 : 0, value);
        case kMilesPerHour:
            return PrintfNumber("%.*lfmph", value < 100.0 ? 1 : 0, value);
        // Metres per second keep their decimal at 100 and above too.
        default:
            return PrintfNumber("%.1lfm/s", value);
    }
}

QString WeatherState::TemperatureText(double celsius, int unit)
{
    return PrintfNumber("%.0lf", TemperatureInUnit(celsius, unit)) +
           (unit == kFahrenheit ? QStringLiteral("\u00b0F") : QStringLiteral("\u00b0C"));
}

}  // namespace quorvant
