#pragma once

#include "monitor/IDeviceReads.h"

namespace quorvant {

class IMonitorDevice;

// The reads on the engine's own client, answered before the call returns. For clients that
// answer at once (the embedded demo device, tests); a network device gets a CDeviceWorker.
class CDirectDeviceReads : public IDeviceReads {
public:
    explicit CDirectDeviceReads(IMonitorDevice& device) : device_(device) {}

    void ReadIdentity(std::uint32_t address,
                      std::function<void(const DeviceIdentity&)> done) override;
    void ReadFacts(std::function<void(const DeviceFacts&)> done) override;
    void ReadWeather(std::function<void(const WeatherValues&)> done) override;
    void ReadWeighting(std::function<void(int)> done) override;
    void AlignWeighting(int wantedDeviceCode, bool resetBands,
                        std::function<void(int)> done) override;
    // The engine's own client opens when reading starts: the answer is the one of that open.
    void ProbeDevice(std::uint32_t address, std::function<void(bool)> done) override;

private:
    IMonitorDevice& device_;
};

}  // namespace quorvant
