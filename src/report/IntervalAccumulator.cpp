/*
 * Folds records into sums, counts and extremes, from which Mean forms one table row. The levels
 * share one record count, while each weather value has its own, because a record may lack some of
 * them. Mean changes nothing, so the caller clears the accumulator before the next interval.
 */
#include "report/IntervalAccumulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvant {

namespace {

// Mean gives these markers when no record had the value; both fail the matching test below.
constexpr double kTemperatureNotAvailable = -255.0;
constexpr double kValueNotAvailable = -1.0;
constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

bool TemperatureAvailable(double temperature)
{
    // Strictly greater: -255 itself counts as missing.
    return temperature > kTemperatureNotAvailable;
}

bool WeatherValueAvailable(double value)
{
    return value >= 0.0;
}

void IntervalAccumulator::AddLevels(double level, double minLevel, double maxLevel, double peak)
{
    ++m_count;
    m_levelSum += level;
    // The starting values of 1e8 and -1e8 give way to the first ordinary level.
    m_minLevel = std::min(m_minLevel, minLevel);
    m_maxLevel = std::max(m_maxLevel, maxLevel);
    m_peak = std::max(m_peak, peak);
}

void IntervalAccumulator::AddWeather(double temperature, double windDirection, double windSpeed,
                                     double humidity)
{
    if (TemperatureAvailable(temperature)) {
        ++m_temperatureCount;
        m_temperatureSum += temperature;
    }
    if (WeatherValueAvailable(windDirection)) {
        // Directions are averaged as vectors, so 350 and 10 degrees give north, not south.
        const double angle = (windDirection - 180.0) * std::numbers::pi / 180.0;
        ++m_directionCount;
        m_directionCosSum += std::cos(angle);
        m_directionSinSum += std::sin(angle);
    }
    if (WeatherValueAvailable(windSpeed)) {
        ++m_speedCount;
        m_speedSum += windSpeed;
    }
    if (WeatherValueAvailable(humidity)) {
        ++m_humidityCount;
        m_humiditySum += humidity;
    }
}

RowLevels IntervalAccumulator::Mean() const
{
    RowLevels mean;
    const auto n = static_cast<double>(m_count);
    // Needs at least one added record, as n is the divisor.
    mean.level = m_levelSum / n;
    mean.minLevel = m_minLevel;
    mean.maxLevel = m_maxLevel;
    mean.peak = m_peak;
    mean.temperature = m_temperatureCount > 0
                           ? m_temperatureSum / static_cast<double>(m_temperatureCount)
                           : kTemperatureNotAvailable;
    if (m_directionCount > 0) {
        const auto count = static_cast<double>(m_directionCount);
        // atan2 gives -180 to 180, and adding back the 180 taken off in AddWeather yields 0 to
        // 360. Directions 90 and 180 become -90 and 0, average to -45 and come out as 135.
        mean.windDirection =
            std::atan2(m_directionSinSum / count, m_directionCosSum / count) * kDegreesPerRadian +
            180.0;
    } else {
        mean.windDirection = kValueNotAvailable;
    }
    mean.windSpeed =
        m_speedCount > 0 ? m_speedSum / static_cast<double>(m_speedCount) : kValueNotAvailable;
    mean.humidity = m_humidityCount > 0 ? m_humiditySum / static_cast<double>(m_humidityCount)
                                        : kValueNotAvailable;
    return mean;
}

}  // namespace quorvant
