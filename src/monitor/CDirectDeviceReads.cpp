/*
 * Answers each request on the caller's thread by running the read on the engine's client and
 * calling `done` before the method returns, so a caller must have its own state ready before it
 * asks.
 */
#include "monitor/CDirectDeviceReads.h"

#include "monitor/IMonitorDevice.h"

namespace quorvant {

void CDirectDeviceReads::ReadIdentity(std::uint32_t,
                                      std::function<void(const DeviceIdentity&)> done)
{
    done(ReadDeviceIdentity(device_));
}

void CDirectDeviceReads::ReadFacts(std::function<void(const DeviceFacts&)> done)
{
    done(ReadDeviceFacts(device_));
}

void CDirectDeviceReads::ReadWeather(std::function<void(const WeatherValues&)> done)
{
    done(ReadWeatherValues(device_));
}

void CDirectDeviceReads::ReadWeighting(std::function<void(int)> done)
{
    // True asks the device afresh instead of taking a cached code.
    done(device_.ReadWeighting(true));
}

void CDirectDeviceReads::AlignWeighting(int wantedDeviceCode, bool resetBands,
                                        std::function<void(int)> done)
{
    done(AlignDeviceWeighting(device_, wantedDeviceCode, resetBands));
}

void CDirectDeviceReads::ProbeDevice(std::uint32_t, std::function<void(bool)> done)
{
    done(true);
}

}  // namespace quorvant
