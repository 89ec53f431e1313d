/*
 * Passes the engine's requests to one device client and spares the engine the wait for a device
 * that has stopped answering. Each finished level poll records whether the device answered; after
 * a failed one, single reads and writes return their failure value at once until a poll succeeds
 * or the device is opened again. When turns are shared, the object also serves as the client's
 * exchange guard and takes a turn for the length of an exchange.
 */
#include "monitor/CKestrelMonitorDevice.h"

#include "device/CDeviceTurns.h"

namespace quorvant {

CKestrelMonitorDevice::CKestrelMonitorDevice(DeviceLinkSettings link,
                                             CNorvexKestrel::ErrorReporter reporter)
    : kestrel_(std::move(link)), reader_(kestrel_)
{
    kestrel_.SetErrorReporter(std::move(reporter));
}

bool CKestrelMonitorDevice::Open(std::uint32_t address)
{
    // Without this, the mark of an earlier failed poll would hold back the reads on the new
    // session until a poll succeeded.
    silent_ = false;
    return kestrel_.Open(address, kDeviceTimeoutMs, kDeviceRetries, false);
}

bool CKestrelMonitorDevice::OpenKnownDevice(std::uint32_t address)
{
    silent_ = false;
    return kestrel_.OpenUnchecked(address, kDeviceTimeoutMs, kDeviceRetries);
}

void CKestrelMonitorDevice::Close()
{
    kestrel_.Close();  // drops the polls in flight, whose callbacks then never come
}

bool CKestrelMonitorDevice::StartPoll(bool useTenSecondLogger, std::optional<OctaveGroups> bands,
                                      PollDone done)
{
    // The level poll does not wait for the background client: over a slow link each of its
    // requests would cost a reading. Both sessions' requests may cross; an agent answers each
    // as it comes.
    return reader_.Start(useTenSecondLogger, bands,
                         [this, done = std::move(done)](const LevelPollResult& result) {
                             // Set before `done` runs, so reads made from within it already go by
                             // the new state.
                             silent_ = !result.ok;
                             done(result);
                         });
}

void CKestrelMonitorDevice::ShareTurns(CDeviceTurns* turns)
{
    turns_ = turns;
    // A null `turns` takes the guard away again, and exchanges then run without a turn.
    kestrel_.SetExchangeGuard(turns != nullptr ? this : nullptr);
}

bool CKestrelMonitorDevice::BeginExchange()
{
    if (turns_ != nullptr) {
        turns_->TakeForEngine();
        // Remembered so that EndExchange gives back only a turn that was taken here.
        exchangeTurn_ = true;
    }
    // The engine's exchange is never refused, with or without shared turns.
    return true;
}

void CKestrelMonitorDevice::EndExchange()
{
    if (exchangeTurn_ && turns_ != nullptr) {
        turns_->EndPoll();
    }
    exchangeTurn_ = false;
}

// The request comes as a callable so that nothing is sent while the device is silent; output
// arguments then keep the caller's values. A temperature read after a failed poll, for example,
// gives -255 without a request.
template <class Exchange, class Failure>
auto CKestrelMonitorDevice::UnlessSilent(Exchange exchange, Failure failure) -> decltype(exchange())
{
    return silent_ ? failure : exchange();
}

int CKestrelMonitorDevice::ReadWeighting(bool refresh)
{
    if (!refresh) {
        return kestrel_.ReadWeighting(false);  // the cached code, no exchange
    }
    return UnlessSilent([&] { return kestrel_.ReadWeighting(true); }, -1);
}

bool CKestrelMonitorDevice::WriteWeighting(int deviceCode)
{
    return UnlessSilent([&] { return kestrel_.WriteWeighting(deviceCode); }, false);
}

bool CKestrelMonitorDevice::ResetMeasurements(bool withFrequencyData)
{
    return UnlessSilent([&] { return kestrel_.ResetMeasurements(withFrequencyData); }, false);
}

double CKestrelMonitorDevice::ReadTemperature()
{
    return UnlessSilent([&] { return kestrel_.ReadTemperature(); }, -255.0);
}

double CKestrelMonitorDevice::ReadHumidity()
{
    return UnlessSilent([&] { return kestrel_.ReadHumidity(); }, -255.0);
}

double CKestrelMonitorDevice::ReadWindSpeed()
{
    return UnlessSilent([&] { return kestrel_.ReadWindSpeed(); }, -255.0);
}

double CKestrelMonitorDevice::ReadWindDirection()
{
    return UnlessSilent([&] { return kestrel_.ReadWindDirection(); }, -255.0);
}

bool CKestrelMonitorDevice::ReadDeviceInfo(DeviceInfo& info)
{
    return UnlessSilent([&] { return kestrel_.ReadDeviceInfo(info); }, false);
}

bool CKestrelMonitorDevice::ReadFieldCalibrationValue(double& offsetDb)
{
    return UnlessSilent([&] { return kestrel_.ReadFieldCalibrationValue(offsetDb); }, false);
}

bool CKestrelMonitorDevice::ReadMicCalibrationDate(std::time_t& date)
{
    return UnlessSilent([&] { return kestrel_.ReadMicCalibrationDate(date); }, false);
}

bool CKestrelMonitorDevice::ReadFieldCalibrationDate(std::time_t& date)
{
    return UnlessSilent([&] { return kestrel_.ReadFieldCalibrationDate(date); }, false);
}

bool CKestrelMonitorDevice::ReadInputGain(double& gainDb)
{
    return UnlessSilent([&] { return kestrel_.ReadInputGain(gainDb); }, false);
}

// The factory holds copies of both arguments, so it may outlive them and be called repeatedly,
// each call giving a device with a client of its own.
MonitorDeviceFactory CKestrelMonitorDevice::Factory(DeviceLinkSettings link,
                                                    CNorvexKestrel::ErrorReporter reporter)
{
    return [link, reporter]() -> std::unique_ptr<IMonitorDevice> {
        return std::make_unique<CKestrelMonitorDevice>(link, reporter);
    };
}

}  // namespace quorvant
