#pragma once

#include <cstdint>
#include <functional>

#include "monitor/DeviceIdentity.h"

namespace quorvant {

// The device exchanges of the engine other than the level poll: the identity read once per
// session (a walk of the device's objects), the calibration facts at a log start, the weather
// at each interval close and the weighting check during a log. Each answers through its
// callback on the engine's thread, either at once or later; until then the engine goes on
// with what it knew.
class IDeviceReads {
public:
    virtual ~IDeviceReads() = default;

    virtual void ReadIdentity(std::uint32_t address,
                              std::function<void(const DeviceIdentity&)> done) = 0;
    virtual void ReadFacts(std::function<void(const DeviceFacts&)> done) = 0;
    virtual void ReadWeather(std::function<void(const WeatherValues&)> done) = 0;
    // The device's code (1 A, 2 C, 3 Z), -1 when it could not be read.
    virtual void ReadWeighting(std::function<void(int)> done) = 0;
    // See AlignDeviceWeighting; `done` gets the device's code afterwards, -1 when unknown.
    virtual void AlignWeighting(int wantedDeviceCode, bool resetBands,
                                std::function<void(int)> done) = 0;
    // Whether the device at `address` answers as a Kestrel now, asked afresh; for a device that
    // was silent when reading should have started.
    virtual void ProbeDevice(std::uint32_t address, std::function<void(bool)> done) = 0;
};

}  // namespace quorvant
