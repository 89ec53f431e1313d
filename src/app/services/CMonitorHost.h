#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/services/CMeterFeed.h"
#include "app/services/CSplFeed.h"
#include "device/DeviceLinkSettings.h"
#include "leq/CLiveLog.h"
#include "monitor/CKestrelMonitorDevice.h"
#include "monitor/CLiveLogRelay.h"
#include "monitor/CMonitorEngine.h"
#include "monitor/CMonitorLogEnvironment.h"
#include "monitor/CPeriodSyncSource.h"
#include "monitor/CQtReadingTimer.h"
#include "monitor/CSystemClock.h"
#include "seal/CSealingLiveLog.h"
#include "settings/CMicCompLoader.h"

namespace quorvant {

class CVUDlg;
class IMailWakeHook;
class CZoomedWindow;
class IMessageSink;
class IMonitorView;
class ILogPrompts;

// The monitoring engine with everything it measures with: the device client, the live log, the
// clock and the reading timer, built in the order they depend on each other. The remaining-Leq
// calculator is the SPL window's, which outlives the host. The main view owns one and forwards
// to `Engine()`.
class CMonitorHost {
public:
    // Told the device's name and serial number whenever reading starts or stops.
    using IdentityListener = CSplFeed::IdentityListener;

    CMonitorHost(SettingsRecord& settings, const DeviceLinkSettings& link, CVUDlg& meter,
                 CZoomedWindow& splWindow, IMessageSink& messages, IMonitorView& view,
                 ILogPrompts& prompts, IdentityListener identity,
                 ILiveLogObserver* liveLogObserver = nullptr, IMailWakeHook* mail = nullptr);
    ~CMonitorHost();

    CMonitorEngine& Engine() { return *m_engine; }
    CLiveLog& LiveLog() { return m_liveLog; }
    // Seals the logs recorded from now on with `key`; a seal that cannot be written is told to
    // the host's message sink.
    void SealWith(const seal::SealKeyPair& key);
    bool Sealing() const { return m_sealingLog.Sealing(); }

private:
    static CNorvexKestrel::ErrorReporter Reporter(IMessageSink& messages);

    CSystemClock m_clock;
    CMicCompLoader m_microphones;
    CMonitorLogEnvironment m_environment;
    CLiveLogRelay m_liveLogRelay;
    CLiveLog m_liveLog;
    seal::CSealingLiveLog m_sealingLog;
    IMessageSink& m_messages;
    CKestrelMonitorDevice m_device;
    CQtReadingTimer m_timer;
    CPeriodSyncSource m_periodSync;
    CRemainingLEQ& m_remaining;
    CMeterFeed m_meterFeed;
    CSplFeed m_splFeed;
    std::unique_ptr<CMonitorEngine> m_engine;
};

}  // namespace quorvant
