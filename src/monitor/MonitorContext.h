#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/CMutex.h"
#include "leq/LiveLogTypes.h"
#include "monitor/CErrorsOncePerCause.h"
#include "monitor/CNotificationQueue.h"
#include "monitor/IDeviceReads.h"
#include "monitor/IMonitorDevice.h"
#include "monitor/MonitorHealth.h"

namespace quorvant {

class CRemainingLEQ;
class ILiveLog;
class IMailWakeHook;
class IMessageSink;
class IMonitorClock;
class IMonitorView;
class IReadingTimer;
class ILogPrompts;
class ISplWindow;
class IVUDlg;
struct LogInfoRecord;
struct SettingsRecord;

// Everything outside the engine that it talks to. All references outlive the engine.
struct MonitorPorts {
    IMonitorDevice& device;
    MonitorDeviceFactory makeDevice;  // clients of their own for the background reads
    IMonitorClock& clock;
    IReadingTimer& timer;
    ILiveLog& liveLog;
    LogInfoRecord& logInfo;  // the current log information of the live log
    CRemainingLEQ& remaining;
    IMessageSink& messages;
    IMonitorView& view;
    IVUDlg& meter;
    ISplWindow& spl;
    ILogPrompts& prompts;
    IMailWakeHook* mail = nullptr;  // none: no e-mail notification
    // A network device's identity, weather and weighting are read by a worker with a client of
    // its own (made by makeDevice); otherwise on `device`, which must then answer at once.
    bool deviceReadsInBackground = false;
};

// The run-time state shared by the cycle and the log session control.
struct MonitorRunState {
    int weighting = 0;      // program code
    bool slaveMode = true;  // on at every program start, never stored
    bool logging = false;
    bool startDialogOpen = false;
    bool startedBySchedule = false;
    std::uint32_t scheduledRunMs = 0;
    bool weatherSensors = false;
    bool octaveDataAvailable = false;
    bool identityPending = false;  // the device's identity is being read
    WeatherValues latestWeather;   // the newest weather read
    bool firstStartReading = true;
    std::string deviceName;
    std::string deviceSerial;
    std::string deviceDescription;
    DeviceFacts facts;
    std::uint32_t lastMailSecond = 0;
};

// The ports, the shared state, the settings record, the measurement lock and the request queue,
// in one place for the engine's parts.
struct MonitorContext {
    MonitorContext(MonitorPorts ports, SettingsRecord& settings)
        : ports(std::move(ports)), settings(settings)
    {
    }

    // Asks for the weather; `run.latestWeather` holds it once read (at once on a direct client).
    void RefreshWeather()
    {
        reads->ReadWeather([this](const WeatherValues& weather) { run.latestWeather = weather; });
    }

    MonitorPorts ports;
    SettingsRecord& settings;
    MonitorRunState run;
    std::unique_ptr<IDeviceReads> reads;
    CHealthWatch health;
    CErrorsOncePerCause deviceErrors;  // those the device reads' client reports
    CMutex measurementLock;
    CNotificationQueue queue;
};

}  // namespace quorvant
