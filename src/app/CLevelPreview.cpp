/*
 * Polls the device on a timer and draws each good reading on the meter. Start opens the device and
 * hands it to an asynchronous reader; each tick starts one read, whose callback passes the levels
 * to Show. Stop ends the session and clears the bars, while CloseSession alone leaves the meter
 * untouched.
 */
#include "app/CLevelPreview.h"

#include <algorithm>

#include "app/RunOffThread.h"
#include "device/CNorvexKestrel.h"
#include "device/qt/CKestrelAsyncReader.h"
#include "display/CVUDlg.h"

namespace quorvant {

CLevelPreview::CLevelPreview(CVUDlg& meter, QObject* parent) : QObject(parent), m_meter(meter)
{
    connect(&m_timer, &QTimer::timeout, this, &CLevelPreview::OnTick);
}

// The meter may already be gone when the window closes: only the session is let go here.
CLevelPreview::~CLevelPreview()
{
    CloseSession();
}

bool CLevelPreview::Start(std::uint32_t address, const DeviceLinkSettings& link, unsigned rateMs)
{
    CloseSession();
    auto kestrel = std::make_unique<CNorvexKestrel>(link);
    bool opened = false;
    // The lambda writes to locals by reference, so the call must not return before it has
    // finished.
    RunOffThread([&] { opened = kestrel->Open(address, kDeviceTimeoutMs, kDeviceRetries, true); });
    if (!opened) {
        return false;
    }
    m_kestrel = std::move(kestrel);
    m_reader = std::make_unique<CKestrelAsyncReader>(*m_kestrel);
    m_maxHold = 0.0;
    // Polls come at least 125 ms apart: a rate of 50 becomes 125, while 1000 stays 1000.
    m_timer.start(static_cast<int>(std::max(125u, rateMs)));
    return true;
}

void CLevelPreview::Stop()
{
    CloseSession();
    m_meter.ClearBars(true);
}

void CLevelPreview::CloseSession()
{
    m_timer.stop();
    // The reader works on *m_kestrel, so it goes before the device is closed and freed.
    m_reader.reset();
    if (m_kestrel) {
        m_kestrel->Close();
        m_kestrel.reset();
    }
}

void CLevelPreview::OnTick()
{
    if (!m_reader || m_reader->IsPending()) {
        return;  // a slow device: this tick is skipped, the window goes on
    }
    m_reader->Start(false, std::nullopt, [this](const LevelPollResult& result) {
        if (result.ok) {
            Show(result.levels);
        }
    });
}

void CLevelPreview::Show(const LevelReading& reading)
{
    m_maxHold = std::max(m_maxHold, reading.fastMax);
    m_meter.SetLevels(m_maxHold, reading.fastMax, reading.fast, reading.leq, true, 0);
    std::array<double, VuMeterState::kBarCount> bars{};
    bars[VuMeterState::kBarLevel1] = reading.fast;
    bars[VuMeterState::kHold1] = reading.fastMax;
    bars[VuMeterState::kHoldRingMax1] = m_maxHold;
    bars[VuMeterState::kPeakHoldRingMax1] = m_maxHold;
    m_meter.SetBars(bars, reading.overload, false);
    ++m_readings;
}

}  // namespace quorvant
