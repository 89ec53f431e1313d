/*
 * Joins the reading cycle, the log session and the request queue, and runs them from the reading
 * timer and the event loop. Each tick polls the device, looks after its connection and may start a
 * scheduled log. Other parts post notifications, which a zero-delay timer drains into Handle, and
 * from there they go to the cycle, the session, the mail hook or the foreign handler. All of them
 * share the one context.
 */
#include "monitor/CMonitorEngine.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/IMessageSink.h"
#include "leq/CRemainingLEQ.h"
#include "monitor/CDeviceWorker.h"
#include "monitor/CDirectDeviceReads.h"
#include "monitor/IMailWakeHook.h"
#include "monitor/IMonitorClock.h"
#include "monitor/IMonitorView.h"
#include "monitor/IReadingTimer.h"
#include "settings/SettingsRecord.h"

namespace quorvant {

namespace {

const char* const kScheduledStartFailed = "Failed to start scheduled log!";

}  // namespace

CMonitorEngine::CMonitorEngine(MonitorPorts ports, SettingsRecord& settings)
    : context_(std::move(ports), settings), cycle_(context_), session_(context_, cycle_)
{
    // Background reads need both the setting and a factory for a second client; otherwise the main
    // device answers the reads itself.
    if (context_.ports.deviceReadsInBackground && context_.ports.makeDevice) {
        auto worker = std::make_unique<CDeviceWorker>(context_.ports.makeDevice);
        worker->SetErrorSink([this](const std::string& text) {
            // A text that keeps coming back from the worker is let through by FirstTime, so a
            // failing device does not raise the same message on each read.
            if (context_.deviceErrors.FirstTime(text)) {
                context_.ports.messages.ShowError(text);
            }
        });
        context_.ports.device.ShareTurns(&worker->Turns());
        context_.reads = std::move(worker);
    } else {
        context_.reads = std::make_unique<CDirectDeviceReads>(context_.ports.device);
    }
    context_.queue.SetHandler([this](const Notification& request) { Handle(request); });
    cycle_.SetTickHandler([this](int timerId) { OnReadingTick(timerId); });
    DrainRequestsOnEventLoop(true);
}

// The order matters. Timer and waker go first so that no new tick or drain begins, and the device
// lets go of the turns before the reads are destroyed, because the worker owns them.
CMonitorEngine::~CMonitorEngine()
{
    context_.ports.timer.Stop();
    context_.queue.SetWaker({});
    if (context_.ports.device.IsOpen()) {
        context_.ports.device.Close();
    }
    context_.ports.device.ShareTurns(nullptr);
    context_.reads.reset();  // ends the worker before the parts its answers would reach
}

void CMonitorEngine::SetForeignRequestHandler(std::function<void(const Notification&)> handler)
{
    foreignHandler_ = std::move(handler);
}

void CMonitorEngine::DrainRequestsOnEventLoop(bool on)
{
    if (!on) {
        context_.queue.SetWaker({});
        return;
    }
    // The delay of zero runs the drain once control is back in the event loop, not inside the call
    // that posted. eventLoopContext_ as the receiver drops a drain still waiting when that object
    // is destroyed.
    context_.queue.SetWaker(
        [this] { QTimer::singleShot(0, &eventLoopContext_, [this] { context_.queue.Drain(); }); });
}

void CMonitorEngine::ProcessReading(const LevelReading& reading, const OctaveBandSet* bands)
{
    // The same lock that Restart waits on, so a reading is never processed while another holder is
    // using the measurement data.
    CMutexLocker lock(context_.measurementLock);
    cycle_.ProcessReading(reading, bands);
}

void CMonitorEngine::ShowWeatherNow()
{
    if (!context_.run.weatherSensors) {
        return;
    }
    context_.reads->ReadWeather([this](const WeatherValues& weather) {
        context_.run.latestWeather = weather;
        context_.ports.view.ShowWeather(weather.temperature, weather.humidity, weather.windSpeed,
                                        weather.windDirection);
    });
}

void CMonitorEngine::OnReadingTick(int timerId)
{
    if (timerId != IReadingTimer::kReadingTimerId) {
        return;
    }
    // The reading arrives later through the poll's callback, so the window keeps painting
    // while a slow device answers.
    cycle_.PollDevice();
    if (context_.ports.device.IsOpen()) {
        context_.health.Tick(context_.ports.clock.Milliseconds());
    } else {
        cycle_.RetrySilentDevice();
    }
    const SettingsRecord& settings = context_.settings;
    // An open start dialog or a running log skips the check, but the divider below advances on
    // every tick, which keeps the spacing of the checks even.
    if (!context_.run.startDialogOpen && scheduler_.CheckDue() && !context_.run.logging &&
        settings.schedulerEnabled != 0) {
        session_.CheckScheduledStart();
    }
    scheduler_.AdvanceDivider(settings.readingRateMs);
}

void CMonitorEngine::Handle(const Notification& request)
{
    switch (request.id) {
        case NotificationId::StartReadingRequest:
            OnStartReadingRequest();
            break;
        case NotificationId::StopReadingRequest:
            // A device still being opened counts too; otherwise a stop sent during the opening
            // would be lost.
            if (context_.ports.device.IsOpen() || cycle_.OpeningDevice()) {
                cycle_.StopReading();
            }
            break;
        case NotificationId::LogStartStopRequest:
            session_.StartStopLog(request.start, request.automatic, request.forced);
            break;
        case NotificationId::ScheduledStartFailed:
            context_.ports.messages.ShowError(kScheduledStartFailed);
            break;
        case NotificationId::LogRestartRequest:
            session_.Restart();
            break;
        case NotificationId::MailWakeRequest:
            if (context_.ports.mail != nullptr) {
                context_.ports.mail->Wake();
            }
            break;
        case NotificationId::LogStopRequest:
            // Automatic but not forced: nobody is asked to confirm, yet the file is read back
            // before it is mailed.
            session_.StartStopLog(false, true, false);
            break;
        default:
            if (foreignHandler_) {
                foreignHandler_(request);
            }
            break;
    }
}

void CMonitorEngine::OnStartReadingRequest()
{
    if (context_.ports.device.IsOpen()) {
        return;
    }
    if (context_.run.firstStartReading) {
        context_.run.firstStartReading = false;
        context_.ports.view.ShowWeighting(context_.run.weighting);
        if ((context_.settings.nameAndStartupFlags & kFlagOpenSplWindowAtStartup) != 0) {
            context_.ports.spl.ShowAtStartup();
        }
        // Reading is not started here in this case, as the log start asks for it once the log has
        // been set up.
        if (StartLogAtStartup()) {
            return;
        }
    }
    if (context_.ports.deviceReadsInBackground) {
        cycle_.StartReadingInBackground();
    } else if (!cycle_.StartReading() && cycle_.DeviceConfigured() &&
               !context_.ports.device.IsOpen()) {
        cycle_.WaitForDevice();
    }
    SetRemainingUserPeriod();
}

bool CMonitorEngine::StartLogAtStartup()
{
    if ((context_.settings.nameAndStartupFlags & kFlagAutoLogStartAtStartup) == 0) {
        return false;
    }
    session_.StartStopLog(true, true, false);
    // The session ignores this second start if the first is waiting or logging; if the first
    // failed, it is one more attempt.
    context_.queue.Post(Notification::LogStart(true));
    return true;
}

void CMonitorEngine::SetRemainingUserPeriod()
{
    const SettingsRecord& settings = context_.settings;
    // The user period is at least the log interval, and that at least one second: an interval of
    // 0.4 rounds to 0 and becomes 1, and a period of 30 with an interval of 60 becomes 60.
    const auto interval =
        static_cast<std::uint32_t>(std::max(1L, std::lround(settings.logInterval)));
    const std::uint32_t userPeriod = std::max(settings.remainingLeqUserPeriod, interval);
    CRemainingLEQ& remaining = context_.ports.remaining;
    remaining.SetUserPeriod(userPeriod);
    remaining.Reset(remaining.PerformanceTime(), remaining.TargetLeq(),
                    remaining.RestartWhenFinished(), remaining.Threshold(),
                    remaining.UseThreshold());
}

}  // namespace quorvant
