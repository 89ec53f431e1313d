#include "app/services/CDemoDevice.h"

#include <QHostAddress>
#include <QUdpSocket>

#include "CKestrelSimulator.h"

namespace quorvant {
namespace {

// A port the system just handed out; it is free again once the probe closes.
std::uint16_t FreeLoopbackPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return probe.localPort();
}

}  // namespace

CDemoDevice::CDemoDevice() = default;
CDemoDevice::~CDemoDevice()
{
    if (m_simulator) {
        m_simulator->Stop();
    }
}

bool CDemoDevice::Start(std::string& error)
{
    // Another program may take the probed port first; a few tries cover that.
    for (int attempt = 0; attempt < 5; ++attempt) {
        KestrelSimOptions options;
        options.port = FreeLoopbackPort();
        if (options.port == 0) {
            continue;
        }
        options.scenario = SimScenario::Street;
        options.weather = true;
        options.octave = true;
        auto simulator = std::make_unique<CKestrelSimulator>(options);
        if (simulator->Start(error)) {
            m_simulator = std::move(simulator);
            return true;
        }
    }
    if (error.empty()) {
        error = "no free loopback port for the simulated device";
    }
    return false;
}

std::uint16_t CDemoDevice::Port() const
{
    return m_simulator ? m_simulator->Options().port : 0;
}

const std::string& CDemoDevice::Community() const
{
    static const std::string none;
    return m_simulator ? m_simulator->Options().community : none;
}

}  // namespace quorvant
