#pragma once

namespace quorvant {

// The sensor bus of the simulated device as the device gives its values: whole degrees
// Celsius, whole percent, wind speed in tenths of m/s, direction in whole degrees.
struct SimWeatherValues {
    long temperature = 0;
    long humidity = 0;
    long windSpeedTenths = 0;
    long windDirection = 0;
};

// Weather that moves like a breezy day at a fixed pace: the wind veers back and forth across
// the south-west, gusts come every forty seconds, and the temperature drifts over minutes
// while the humidity moves against it.
SimWeatherValues SimWeatherAt(double seconds);

}  // namespace quorvant
