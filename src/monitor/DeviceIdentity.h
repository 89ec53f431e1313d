#pragma once

#include "device/DeviceInfo.h"
#include "leq/LiveLogTypes.h"

namespace quorvant {

class IMonitorDevice;

// What a device says about itself once per session: its information, the microphone facts the
// log information takes over and the field calibration value.
struct DeviceIdentity {
    bool known = false;  // the device information could be read
    DeviceInfo info;
    std::string description;  // as the client words it for the log information
    bool octaveDataAvailable = false;
    DeviceFacts facts;
    bool fieldCalibrationRead = false;
    double fieldCalibration = 0.0;  // dB
};

// The four weather values; -255.0 where not available.
struct WeatherValues {
    double temperature = -255.0;
    double humidity = -255.0;
    double windSpeed = -255.0;
    double windDirection = -255.0;
};

// The exchanges behind each, on any client of the device.
DeviceIdentity ReadDeviceIdentity(IMonitorDevice& device);
// The calibration dates and the input gain, with the sensitivity the client knows.
DeviceFacts ReadDeviceFacts(IMonitorDevice& device);
WeatherValues ReadWeatherValues(IMonitorDevice& device);
// Brings the device's frequency weighting in line. With `wantedDeviceCode` 0 the device's own
// is only read; otherwise it is written when it differs. `resetBands` then clears the device's
// measurement with its octave data. The answer is the device's code afterwards as read back
// from it (1 A, 2 C, 3 Z), -1 when it could not be read.
int AlignDeviceWeighting(IMonitorDevice& device, int wantedDeviceCode, bool resetBands);

}  // namespace quorvant
