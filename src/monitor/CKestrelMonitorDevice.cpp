#include "monitor/CKestrelMonitorDevice.h"

namespace quorvant {

CKestrelMonitorDevice::CKestrelMonitorDevice(DeviceLinkSettings link,
                                             CNorvexKestrel::ErrorReporter reporter)
    : kestrel_(std::move(link)), reader_(kestrel_)
{
    kestrel_.SetErrorReporter(std::move(reporter));
}

bool CKestrelMonitorDevice::Open(std::uint32_t address)
{
    return kestrel_.Open(address, kDeviceTimeoutMs, kDeviceRetries, false);
}

bool CKestrelMonitorDevice::StartPoll(bool useTenSecondLogger, std::optional<OctaveGroups> bands,
                                      PollDone done)
{
    return reader_.Start(useTenSecondLogger, bands, std::move(done));
}

MonitorDeviceFactory CKestrelMonitorDevice::Factory(DeviceLinkSettings link,
                                                    CNorvexKestrel::ErrorReporter reporter)
{
    return [link, reporter]() -> std::unique_ptr<IMonitorDevice> {
        return std::make_unique<CKestrelMonitorDevice>(link, reporter);
    };
}

}  // namespace quorvant
