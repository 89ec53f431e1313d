#pragma once

#include <memory>

#include "device/CNorvexKestrel.h"
#include "device/IExchangeGuard.h"
#include "device/qt/CKestrelAsyncReader.h"
#include "monitor/IMonitorDevice.h"

namespace quorvant {

// The Kestrel client behind the engine's device interface, with its level poll on the Qt
// event loop.
class CKestrelMonitorDevice : public IMonitorDevice, private IExchangeGuard {
public:
    CKestrelMonitorDevice(DeviceLinkSettings link, CNorvexKestrel::ErrorReporter reporter);

    bool Open(std::uint32_t address) override;
    bool OpenKnownDevice(std::uint32_t address) override;
    void Close() override;
    bool IsOpen() const override { return kestrel_.IsOpen(); }
    bool StartPoll(bool useTenSecondLogger, std::optional<OctaveGroups> bands,
                   PollDone done) override;
    bool PollPending() const override { return !reader_.CanStart(); }
    int ReadWeighting(bool refresh) override;
    bool WriteWeighting(int deviceCode) override;
    bool ResetMeasurements(bool withFrequencyData) override;
    double ReadTemperature() override;
    double ReadHumidity() override;
    double ReadWindSpeed() override;
    double ReadWindDirection() override;
    bool ReadDeviceInfo(DeviceInfo& info) override;
    bool ReadFieldCalibrationValue(double& offsetDb) override;
    bool ReadMicCalibrationDate(std::time_t& date) override;
    bool ReadFieldCalibrationDate(std::time_t& date) override;
    bool ReadInputGain(double& gainDb) override;
    double EffectiveSensitivity() const override { return kestrel_.EffectiveSensitivity(); }
    bool OctaveDataAvailable() const override { return kestrel_.OctaveDataAvailable(); }
    std::string Description() const override { return kestrel_.Description(); }
    void SetExchangeGuard(IExchangeGuard* guard) override { kestrel_.SetExchangeGuard(guard); }
    void SetErrorReporter(std::function<void(const std::string&)> reporter) override
    {
        kestrel_.SetErrorReporter(std::move(reporter));
    }
    void ShareTurns(CDeviceTurns* turns) override;

    // A factory of clients with the same link, for the engine's background reads.
    static MonitorDeviceFactory Factory(DeviceLinkSettings link,
                                        CNorvexKestrel::ErrorReporter reporter);

    // True while the last level poll went unanswered.
    bool Silent() const { return silent_; }

private:
    // The request-and-answer exchanges wait for the network on the user-interface thread. While
    // the device does not even answer the level poll, they fail at once instead: a silent device
    // would otherwise freeze the window for timeout x retries on every weather or weighting read.
    template <class Exchange, class Failure>
    auto UnlessSilent(Exchange exchange, Failure failure) -> decltype(exchange());

    CNorvexKestrel kestrel_;
    CKestrelAsyncReader reader_;
    // The client's own synchronous requests wait for the background client's request to be
    // answered.
    bool BeginExchange() override;
    void EndExchange() override;

    bool silent_ = false;
    CDeviceTurns* turns_ = nullptr;
    bool exchangeTurn_ = false;  // a synchronous request is out
};

}  // namespace quorvant
