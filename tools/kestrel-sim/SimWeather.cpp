/*
 * Computes weather purely from the elapsed seconds by adding sine waves of different periods, so
 * the same time gives the same values.
 */
#include "SimWeather.h"

#include <algorithm>
#include <cmath>

namespace quorvant {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Wave(double seconds, double period)
{
    return std::sin(2.0 * kPi * seconds / period);
}

}  // namespace

SimWeatherValues SimWeatherAt(double seconds)
{
    SimWeatherValues values;
    const double drift = Wave(seconds, 600.0);
    values.temperature = std::lround(10.0 + 4.0 * drift);
    values.humidity = std::lround(71.0 - 8.0 * drift);
    // Cutting off the negative half-wave first matters: the even power would turn it into a second
    // gust in each 40-second period.
    const double gust = std::pow(std::max(0.0, Wave(seconds, 40.0)), 4.0);
    values.windSpeedTenths = std::lround(34.0 + 6.0 * Wave(seconds, 7.0) + 55.0 * gust);
    const double direction = 225.0 + 50.0 * Wave(seconds, 90.0) + 8.0 * Wave(seconds, 11.0);
    values.windDirection = std::lround(std::fmod(direction + 360.0, 360.0));
    return values;
}

}  // namespace quorvant
