/*
 * Builds the engine and its surroundings, joins them, and takes them apart in a fixed order. The
 * constructor gathers the members into MonitorPorts, creates the engine from them, and then gives
 * the engine to the environment and the relay, which had to exist before it. The destructor stops
 * reading first and then undoes the links.
 */
#include "app/services/CMonitorHost.h"

#include "core/IMessageSink.h"
#include "core/ProgramVersion.h"
#include "display/CZoomedWindow.h"

namespace quorvant {

CNorvexKestrel::ErrorReporter CMonitorHost::Reporter(IMessageSink& messages)
{
    // Holds the sink by reference, so the sink must outlive every reporter made here.
    return [&messages](const std::string& text) { messages.ShowError(text); };
}

// Members are built in the order of their declaration, and several take references to earlier
// ones: m_liveLog needs m_environment and m_liveLogRelay, and m_sealingLog needs m_liveLog. Moving
// a declaration can hand out a member that is not built yet.
CMonitorHost::CMonitorHost(SettingsRecord& settings, const DeviceLinkSettings& link, CVUDlg& meter,
                           CZoomedWindow& splWindow, IMessageSink& messages, IMonitorView& view,
                           ILogPrompts& prompts, IdentityListener identity,
                           ILiveLogObserver* liveLogObserver, IMailWakeHook* mail)
    : m_environment(settings, m_clock, &m_microphones),
      m_liveLogRelay(liveLogObserver),
      m_liveLog(m_environment, &m_liveLogRelay),
      m_sealingLog(m_liveLog),
      m_messages(messages),
      m_device(link, Reporter(messages)),
      m_periodSync(settings, m_clock,
                   [this]() -> const LogInfoRecord& { return LogInfoInForce(m_liveLog); }),
      m_remaining(splWindow.Remaining()),
      m_meterFeed(meter),
      m_splFeed(splWindow, std::move(identity))
{
    m_remaining.SetSyncSource(&m_periodSync);
    MonitorPorts ports{m_device,     CKestrelMonitorDevice::Factory(link, Reporter(messages)),
                       m_clock,      m_timer,
                       m_sealingLog, m_liveLog.CurrentInfo(),
                       m_remaining,  messages,
                       view,         m_meterFeed,
                       m_splFeed,    prompts,
                       mail};
    ports.deviceReadsInBackground = true;  // a slow device must not freeze the window
    m_engine = std::make_unique<CMonitorEngine>(ports, settings);
    m_environment.AttachEngine(*m_engine);
    m_liveLogRelay.AttachEngine(m_engine.get());
}

void CMonitorHost::SealWith(const seal::SealKeyPair& key)
{
    m_sealingLog.SealWith(key, std::string("quorvant ") + ProgramVersion(),
                          [this](const std::string& error) {
                              m_messages.ShowError("The log's seal is incomplete: " + error);
                          });
}

CMonitorHost::~CMonitorHost()
{
    // Reading ends while the engine, the relay and the ports are all still there.
    m_engine->StopReading();
    // Cleared before the reset below, so that the relay never points to a destroyed engine.
    m_liveLogRelay.AttachEngine(nullptr);
    m_engine.reset();
    m_remaining.SetSyncSource(nullptr);  // a source of this host must not outlive it
}

}  // namespace quorvant
