#pragma once

#include <cstddef>

namespace quorvant {

// The values one table row shows besides its own record's time and Leq columns.
struct RowLevels {
    double level = 0.0;
    double minLevel = 0.0;
    double maxLevel = 0.0;
    double peak = 0.0;
    double temperature = 0.0;    // degrees Celsius; -255 or lower when not available
    double windDirection = 0.0;  // degrees; negative when not available
    double windSpeed = 0.0;      // m/s; negative when not available
    double humidity = 0.0;       // percent; negative when not available
};

// The records between two rows of an interval table: the mean level, the extremes, and the means
// of the weather values.
//
// Weather means take only the records that carry the value: a record without a sensor reading
// holds a -255 marker, which would otherwise drag the mean to a value nobody measured. With no
// such record in the interval the cell shows "not available".
class IntervalAccumulator {
public:
    template <class Record>
    void Add(const Record& record)
    {
        AddLevels(record.level, record.minLevel, record.maxLevel, record.peak);
        AddWeather(record.temperature, record.windDirection, record.windSpeed, record.humidity);
    }

    std::size_t Count() const { return m_count; }
    RowLevels Mean() const;
    void Clear() { *this = IntervalAccumulator{}; }

private:
    void AddLevels(double level, double minLevel, double maxLevel, double peak);
    void AddWeather(double temperature, double windDirection, double windSpeed, double humidity);

    std::size_t m_count = 0;
    double m_levelSum = 0.0;
    double m_minLevel = 1e8;
    double m_maxLevel = -1e8;
    double m_peak = -1e8;
    std::size_t m_temperatureCount = 0;
    double m_temperatureSum = 0.0;
    std::size_t m_directionCount = 0;
    double m_directionCosSum = 0.0;
    double m_directionSinSum = 0.0;
    std::size_t m_speedCount = 0;
    double m_speedSum = 0.0;
    std::size_t m_humidityCount = 0;
    double m_humiditySum = 0.0;
};

// The weather markers a table prints as ".".
bool TemperatureAvailable(double temperature);
bool WeatherValueAvailable(double value);

}  // namespace quorvant
