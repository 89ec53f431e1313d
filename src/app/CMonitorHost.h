#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/CMeterFeed.h"
#include "device/DeviceLinkSettings.h"
#include "leq/CLiveLog.h"
#include "leq/CRemainingLEQ.h"
#include "monitor/CKestrelMonitorDevice.h"
#include "monitor/CMonitorEngine.h"
#include "monitor/CMonitorLogEnvironment.h"
#include "monitor/CPeriodSyncSource.h"
#include "monitor/CQtReadingTimer.h"
#include "monitor/CSystemClock.h"
#include "settings/CMicCompLoader.h"

namespace quorvant {

class CVUDlg;
class IMailWakeHook;
class IMessageSink;
class IMonitorView;
class ILogPrompts;

// The monitoring engine with everything it measures with: the device client, the live log, the
// clock, the reading timer and the remaining-Leq calculator, built in the order they depend on
// each other. The main view owns one and forwards to `Engine()`.
class CMonitorHost {
public:
    // Told the device's name and serial number whenever reading starts or stops.
    using IdentityListener =
        std::function<void(const std::string& name, const std::string& serial)>;

    CMonitorHost(SettingsRecord& settings, const DeviceLinkSettings& link, CVUDlg& meter,
                 IMessageSink& messages, IMonitorView& view, ILogPrompts& prompts,
                 IdentityListener identity, ILiveLogObserver* liveLogObserver = nullptr,
                 IMailWakeHook* mail = nullptr);
    ~CMonitorHost();

    CMonitorEngine& Engine() { return *m_engine; }
    CLiveLog& LiveLog() { return m_liveLog; }

private:
    // The SPL window has no window yet; only the device identity it is told is used (titles).
    class CIdentitySink : public ISplWindow {
    public:
        explicit CIdentitySink(IdentityListener listener) : m_listener(std::move(listener)) {}
        void UpdateValues(const SplValues&) override {}
        void SetDeviceIdentity(const std::string& name, const std::string& serial) override
        {
            m_listener(name, serial);
        }

    private:
        IdentityListener m_listener;
    };

    static CNorvexKestrel::ErrorReporter Reporter(IMessageSink& messages);

    CSystemClock m_clock;
    CMicCompLoader m_microphones;
    CMonitorLogEnvironment m_environment;
    CLiveLog m_liveLog;
    CKestrelMonitorDevice m_device;
    CQtReadingTimer m_timer;
    CPeriodSyncSource m_periodSync;
    CRemainingLEQ m_remaining;
    CMeterFeed m_meterFeed;
    CIdentitySink m_identity;
    std::unique_ptr<CMonitorEngine> m_engine;
};

}  // namespace quorvant
