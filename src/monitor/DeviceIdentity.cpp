/*
 * Gathers identity, calibration facts and weather from a device, and brings its weighting in line,
 * by calling the client step by step. No state is kept here. A failed read leaves a default or a
 * marker in the result instead of ending the sequence.
 */
#include "monitor/DeviceIdentity.h"

#include "monitor/IMonitorDevice.h"

namespace quorvant {

DeviceIdentity ReadDeviceIdentity(IMonitorDevice& device)
{
    DeviceIdentity identity;
    identity.known = device.ReadDeviceInfo(identity.info);
    // Description, octave flag and facts are asked for only once the device information was read;
    // otherwise they keep their defaults.
    if (identity.known) {
        identity.description = device.Description();
        identity.octaveDataAvailable = device.OctaveDataAvailable();
        identity.facts = ReadDeviceFacts(device);
    }
    // Read even when the device information failed, with its own flag to tell a real 0 dB from no
    // answer.
    identity.fieldCalibrationRead = device.ReadFieldCalibrationValue(identity.fieldCalibration);
    return identity;
}

DeviceFacts ReadDeviceFacts(IMonitorDevice& device)
{
    DeviceFacts facts;
    std::time_t date = 0;
    // A date that could not be read becomes 0.
    facts.micCalibrationDate =
        device.ReadMicCalibrationDate(date) ? static_cast<std::uint32_t>(date) : 0;
    date = 0;
    facts.fieldCalibrationDate =
        device.ReadFieldCalibrationDate(date) ? static_cast<std::uint32_t>(date) : 0;
    facts.effectiveSensitivity = device.EffectiveSensitivity();
    double gain = 0.0;
    facts.inputGain = device.ReadInputGain(gain) ? gain : 0.0;
    return facts;
}

WeatherValues ReadWeatherValues(IMonitorDevice& device)
{
    WeatherValues values;
    values.temperature = device.ReadTemperature();
    values.humidity = device.ReadHumidity();
    values.windSpeed = device.ReadWindSpeed();
    values.windDirection = device.ReadWindDirection();
    return values;
}

int AlignDeviceWeighting(IMonitorDevice& device, int wantedDeviceCode, bool resetBands)
{
    int current = device.ReadWeighting(true);
    // A failed first read (-1) also differs from the wanted code, so the write is still tried.
    if (wantedDeviceCode != 0 && current != wantedDeviceCode) {
        // A write is confirmed by reading it back; a refused one leaves the device as it was,
        // and a fresh read tells which weighting it measures with.
        current =
            device.WriteWeighting(wantedDeviceCode) ? wantedDeviceCode : device.ReadWeighting(true);
    }
    // Comes after the weighting is settled, and runs even if it could not be read.
    if (resetBands) {
        device.ResetMeasurements(true);
    }
    return current;
}

}  // namespace quorvant
