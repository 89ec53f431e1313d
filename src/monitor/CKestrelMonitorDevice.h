#pragma once

#include <memory>

#include "device/CNorvexKestrel.h"
#include "device/qt/CKestrelAsyncReader.h"
#include "monitor/IMonitorDevice.h"

namespace quorvant {

// The Kestrel client behind the engine's device interface, with its level poll on the Qt
// event loop.
class CKestrelMonitorDevice : public IMonitorDevice {
public:
    CKestrelMonitorDevice(DeviceLinkSettings link, CNorvexKestrel::ErrorReporter reporter);

    bool Open(std::uint32_t address) override;
    void Close() override { kestrel_.Close(); }
    bool IsOpen() const override { return kestrel_.IsOpen(); }
    bool StartPoll(bool useTenSecondLogger, std::optional<OctaveGroups> bands,
                   PollDone done) override;
    bool PollPending() const override { return reader_.IsPending(); }
    int ReadWeighting(bool refresh) override { return kestrel_.ReadWeighting(refresh); }
    bool WriteWeighting(int deviceCode) override { return kestrel_.WriteWeighting(deviceCode); }
    bool ResetMeasurements(bool withFrequencyData) override
    {
        return kestrel_.ResetMeasurements(withFrequencyData);
    }
    double ReadTemperature() override { return kestrel_.ReadTemperature(); }
    double ReadHumidity() override { return kestrel_.ReadHumidity(); }
    double ReadWindSpeed() override { return kestrel_.ReadWindSpeed(); }
    double ReadWindDirection() override { return kestrel_.ReadWindDirection(); }
    bool ReadDeviceInfo(DeviceInfo& info) override { return kestrel_.ReadDeviceInfo(info); }
    bool ReadFieldCalibrationValue(double& offsetDb) override
    {
        return kestrel_.ReadFieldCalibrationValue(offsetDb);
    }
    bool ReadMicCalibrationDate(std::time_t& date) override
    {
        return kestrel_.ReadMicCalibrationDate(date);
    }
    bool ReadFieldCalibrationDate(std::time_t& date) override
    {
        return kestrel_.ReadFieldCalibrationDate(date);
    }
    bool ReadInputGain(double& gainDb) override { return kestrel_.ReadInputGain(gainDb); }
    double EffectiveSensitivity() const override { return kestrel_.EffectiveSensitivity(); }
    bool OctaveDataAvailable() const override { return kestrel_.OctaveDataAvailable(); }
    std::string Description() const override { return kestrel_.Description(); }

    // A factory of clients with the same link, for the engine's own device record refreshes.
    static MonitorDeviceFactory Factory(DeviceLinkSettings link,
                                        CNorvexKestrel::ErrorReporter reporter);

private:
    CNorvexKestrel kestrel_;
    CKestrelAsyncReader reader_;
};

}  // namespace quorvant
