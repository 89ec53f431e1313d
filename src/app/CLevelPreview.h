#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "device/DeviceLinkSettings.h"

namespace quorvant {

class CKestrelAsyncReader;
class CNorvexKestrel;
class CVUDlg;
struct LevelReading;

// Shows the device's own levels on the meter while the program does not measure: the device's
// fast level, its maximum and its Leq as they are read, with no interval or log logic. Polls
// without blocking, so a silent device only leaves the meter still.
class CLevelPreview : public QObject {
public:
    CLevelPreview(CVUDlg& meter, QObject* parent = nullptr);
    ~CLevelPreview() override;

    // Opens a session (off the user-interface thread) and starts polling every `rateMs`.
    bool Start(std::uint32_t address, const DeviceLinkSettings& link, unsigned rateMs);
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }
    int ReadingsShown() const { return m_readings; }

private:
    void CloseSession();
    void OnTick();
    void Show(const LevelReading& reading);

    CVUDlg& m_meter;
    std::unique_ptr<CNorvexKestrel> m_kestrel;
    std::unique_ptr<CKestrelAsyncReader> m_reader;
    QTimer m_timer;
    double m_maxHold = 0.0;
    int m_readings = 0;
};

}  // namespace quorvant
