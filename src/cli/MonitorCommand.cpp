#include "cli/MonitorCommand.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <memory>

#include "cli/CJournalLineBuffer.h"
#include "cli/CMonitorAlarms.h"
#include "cli/CMonitorService.h"
#include "cli/CWatchedReadingTimer.h"
#include "cli/HeadlessMonitorPorts.h"
#include "cli/MonitorMqtt.h"
#include "cli/MonitorOptions.h"
#include "cli/MonitorServe.h"
#include "cli/StopSignal.h"
#include "cli/UsageError.h"
#include "core/FixedText.h"
#include "core/ProgramVersion.h"
#include "core/TextCodec.h"
#include "leq/CLiveLog.h"
#include "leq/CRemainingLEQ.h"
#include "mail/CEmailNotifier.h"
#include "monitor/CKestrelMonitorDevice.h"
#include "monitor/CLiveLogRelay.h"
#include "monitor/CMonitorEngine.h"
#include "monitor/CMonitorLogEnvironment.h"
#include "monitor/CPeriodSyncSource.h"
#include "monitor/CQtReadingTimer.h"
#include "monitor/CSystemClock.h"
#include "remote/CEngineRemoteSource.h"
#include "seal/CLiveLogSeal.h"
#include "seal/SealKey.h"
#include "settings/SettingsRecord.h"

namespace quorvant::cli {

namespace {

constexpr int kSignalCheckMs = 100;
constexpr int kDurationCheckMs = 20;
// How long past its duration a run waits for the last record of a device gone silent.
constexpr auto kDurationGrace = std::chrono::seconds(5);
constexpr int kReconnectCheckMs = 2000;
constexpr int kHealthTickMs = 1000;
// Remote viewers get the last records and a goodbye before the process ends.
constexpr int kRemoteFinishMs = 5000;

// A private copy of the defaults: the user's saved settings are never read or written.
SettingsRecord MonitorSettings(const MonitorOptions& options)
{
    SettingsRecord settings = MakeDefaultSettingsRecord();
    settings.deviceAddress[0] = options.address;
    settings.meterChannel = 0;
    settings.readingRateMs = options.rateMs;
    settings.logInterval = options.interval;
    settings.nameAndStartupFlags = 0;
    SetFixedText(settings.logBaseName, options.output);
    SetFixedText(settings.currentLogFile, options.output);
    settings.guidelinePeriodLength = options.periodSeconds;
    settings.logWeather = options.weather ? 1 : 0;
    settings.schedulerEnabled = 0;
    settings.autoStartOnThreshold = 0;
    settings.stopPasswordRequired = 0;
    settings.micCalibrationRequired = 0;
    if (options.restartHours > 0) {
        settings.restartInterval = options.restartHours * 3600;
    }
    return settings;
}

void DescribeLog(LogInfoRecord& info, const MonitorOptions& options)
{
    info.guideline = options.guideline;
    SetFixedText(info.event, Utf8ToCp1252(options.event));
    SetFixedText(info.place, Utf8ToCp1252(options.place));
}

// Everything one headless run owns, in the order it must be built.
struct HeadlessRun {
    HeadlessRun(const MonitorOptions& options, std::ostream& out, std::ostream& err)
        : settings(MonitorSettings(options)),
          messages(err),
          environment(settings, clock, nullptr),
          liveLog(environment, &liveLogRelay),
          printer(liveLog, out, options.quiet),
          healthPrinter(err),
          device({options.community, options.port}, Reporter(err)),
          periodSync(settings, clock,
                     [this]() -> const LogInfoRecord& { return LogInfoInForce(liveLog); }),
          remaining(&periodSync)
    {
        DescribeLog(liveLog.CurrentInfo(), options);
        if (options.mail.given) {
            PrepareNotifier(options.mail, err);
        }
        MonitorPorts ports{
            device,
            CKestrelMonitorDevice::Factory({options.community, options.port}, Reporter(err)),
            clock,
            readingLoop,
            printer,
            liveLog.CurrentInfo(),
            remaining,
            messages,
            view,
            view,
            view,
            prompts,
            options.mail.given ? &notifier : nullptr,
            true};
        engine = std::make_unique<CMonitorEngine>(ports, settings);
        engine->AddHealthObserver(&healthPrinter);
        environment.AttachEngine(*engine);
        liveLogRelay.AttachEngine(engine.get());
    }
    ~HeadlessRun() { mailOutcomes.Attach(nullptr); }

    void PrepareNotifier(const MailOptions& mail, std::ostream& err)
    {
        notifier.SetSettings(mail.record, mail.transport);
        notifier.SetLogFactsSource([this] {
            const LogInfoRecord& info = liveLog.CurrentInfo();
            return MailLogFacts{info.guideline, GetFixedText(info.event), GetFixedText(info.place)};
        });
        notifier.SetFailureListener([this, &err](const std::string& reason) {
            err << "quorvant-cli: mail not sent: " << reason << std::endl;
            mailOutcomes.Failed(reason);
        });
        notifier.SetCountersListener(
            [this](CEmailNotifier::Counters counters) { mailOutcomes.Counted(counters.sent); });
        notifier.StartSender();
    }

    static CNorvexKestrel::ErrorReporter Reporter(std::ostream& err)
    {
        return [&err](const std::string& text) { err << "quorvant-cli: " << text << std::endl; };
    }

    SettingsRecord settings;
    CSystemClock clock;
    CStreamMessageSink messages;
    CMonitorLogEnvironment environment;
    CLiveLogRelay liveLogRelay;
    CLiveLog liveLog;
    CIntervalPrinter printer;
    CHealthPrinter healthPrinter;
    CKestrelMonitorDevice device;
    CQtReadingTimer timer;
    CWatchedReadingTimer readingLoop{timer};
    CPeriodSyncSource periodSync;
    CRemainingLEQ remaining;
    CHeadlessView view;
    CHeadlessPrompts prompts;
    // Before the notifier, whose thread tells it of each mail until the notifier ends.
    CMailOutcomeRelay mailOutcomes;
    CEmailNotifier notifier;
    // Before the engine, so that it outlives the engine that tells it of health alerts.
    std::unique_ptr<CMonitorAlarms> alarms;
    std::unique_ptr<seal::CLiveLogSeal> seal;
    std::unique_ptr<CMonitorEngine> engine;
    // After the engine: it reads the engine's values until it is finished.
    std::unique_ptr<CMonitorMqtt> mqtt;
};

// N seconds at an interval of I seconds give N / I records: the run ends once a record reaches
// N seconds of log time. Readings that come late (a slow link) are waited for; a device that
// falls silent near the end does not keep the run going past one interval and a grace. That
// allowance counts from the log's start, which a slow link puts off by several round trips, and
// until then from the run's own.
template <class Stop>
void WatchDuration(HeadlessRun& run, const MonitorOptions& options, QObject& context, Stop stop)
{
    using Clock = std::chrono::steady_clock;
    const auto duration = static_cast<std::uint32_t>(options.durationSeconds);
    const auto allowance = std::chrono::seconds(options.durationSeconds) +
                           std::chrono::seconds(std::lround(options.interval)) + kDurationGrace;
    auto latest = std::make_shared<Clock::time_point>(Clock::now() + allowance);
    auto logStarted = std::make_shared<bool>(false);
    auto* check = new QTimer(&context);
    QObject::connect(check, &QTimer::timeout, &context,
                     [&run, duration, stop, allowance, latest, logStarted] {
                         if (!*logStarted && run.engine->Logging()) {
                             *logStarted = true;
                             *latest = Clock::now() + allowance;
                         }
                         if (run.printer.SecondsLogged() >= duration || Clock::now() >= *latest) {
                             stop();
                         }
                     });
    check->start(kDurationCheckMs);
}

// The profile's alarms follow the live log from its first record on, and the webhook hears of
// the station's health; the health alarms of the station itself are told on stderr in any run.
// False when wanted but impossible, with the reason on `err`.
bool StartAlarms(HeadlessRun& run, const MonitorOptions& options, QObject& context,
                 std::ostream& err)
{
    run.alarms = std::make_unique<CMonitorAlarms>(options.alarms, &options.mail, err);
    std::string error;
    if (!run.alarms->Start(error)) {
        err << "quorvant-cli: " << error << std::endl;
        run.alarms.reset();
        return false;
    }
    CMonitorAlarms* follower = run.alarms.get();
    run.printer.SetRecordListener([&run, follower] { follower->Follow(run.liveLog); });
    run.engine->AddHealthObserver(follower);
    run.mailOutcomes.Attach(follower);
    auto* tick = new QTimer(&context);
    QObject::connect(tick, &QTimer::timeout, &context, [follower] { follower->Tick(); });
    tick->start(kHealthTickMs);
    return true;
}

// With --seal-key each log is sealed as it is recorded. False when the key cannot be had, with
// the reason on `err`.
bool StartSeal(HeadlessRun& run, const MonitorOptions& options, std::ostream& out,
               std::ostream& err)
{
    if (options.sealKey.empty()) {
        return true;
    }
    seal::SealKeyPair key;
    std::string error;
    if (!seal::LoadOrCreateSealKey(options.sealKey, key, error)) {
        err << "quorvant-cli: " << error << std::endl;
        return false;
    }
    if (!options.quiet) {
        out << "sealing with key " << seal::KeyFingerprint(key.publicKey) << std::endl;
    }
    run.seal = std::make_unique<seal::CLiveLogSeal>(
        key, std::string("quorvant-cli ") + ProgramVersion(),
        [&err](const std::string& error) { err << "quorvant-cli: " << error << std::endl; });
    seal::CLiveLogSeal* seal = run.seal.get();
    run.printer.SetSealListener([&run, seal] { seal->Follow(run.liveLog); });
    run.printer.SetStopListener([seal] { seal->Finish(); });
    return true;
}

// With --mqtt every record is published as the log gains it. False when the publisher cannot
// start, with the reason on `err`.
bool StartMqtt(HeadlessRun& run, const MonitorOptions& options, const remote::IRemoteSource& source,
               std::ostream& err)
{
    if (!options.mqtt.Wanted()) {
        return true;
    }
    run.mqtt = std::make_unique<CMonitorMqtt>(options.mqtt, *run.engine, source, err);
    if (!run.mqtt->Start()) {
        run.mqtt.reset();
        return false;
    }
    CMonitorMqtt* publisher = run.mqtt.get();
    run.printer.SetPublishListener([&run, publisher] { publisher->Follow(run.liveLog.Path()); });
    return true;
}

// Runs the event loop until `done` holds or the user asks to stop: the device's answers come
// through it.
void RunEventsUntil(const std::function<bool()>& done)
{
    constexpr int kCheckMs = 20;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || StopRequested()) {
            loop.quit();
        }
    });
    check.start(kCheckMs);
    if (!done()) {
        loop.exec();
    }
}

// Weather is logged only from a device known to have the sensors: the log waits for the
// device's description when weather was asked for.
void AwaitWeatherSensors(HeadlessRun& run, std::ostream& err)
{
    RunEventsUntil([&run] { return !run.engine->DeviceIdentityPending(); });
    if (!run.engine->WeatherSensors()) {
        err << "quorvant-cli: the device reports no weather sensors; the log has no weather"
            << std::endl;
    }
}

// Until `stopDue` is set (duration over, SIGINT, SIGTERM) the run goes on.
void WatchForStop(HeadlessRun& run, const MonitorOptions& options, QObject& context,
                  CMonitorService& service, bool& stopDue)
{
    const auto stop = [&run, &service, &stopDue] {
        if (stopDue) {
            return;
        }
        stopDue = true;
        service.Stopping();
        run.engine->StartStopLog(false, true, false);
        QCoreApplication::quit();
    };
    auto* signalCheck = new QTimer(&context);
    QObject::connect(signalCheck, &QTimer::timeout, &context, [stop] {
        if (StopRequested()) {
            stop();
        }
    });
    signalCheck->start(kSignalCheckMs);
    if (options.durationSeconds > 0) {
        WatchDuration(run, options, context, stop);
    }
    // Reading resumes by itself once a silent device answers again; only a session that could
    // not be reopened after a log start or restart needs asking again.
    auto* reconnect = new QTimer(&context);
    QObject::connect(reconnect, &QTimer::timeout, &context, [&run] {
        if (run.engine->Logging() && !run.device.IsOpen()) {
            run.engine->Post(Notification::Of(NotificationId::StartReadingRequest));
        }
    });
    reconnect->start(kReconnectCheckMs);
}

// Hands the finished log's mail to the sender, waits for it and prints the counters.
void FinishMail(HeadlessRun& run, std::ostream& out, std::ostream& err)
{
    run.engine->ProcessPendingRequests();
    std::string unsent;
    if (!run.notifier.FinishSending(CEmailNotifier::kShutdownMailWaitMs, unsent)) {
        err << "quorvant-cli: " << unsent << std::endl;
    }
    const CEmailNotifier::Counters counters = run.notifier.CurrentCounters();
    out << "Email Sent: " << counters.sent << " Fail: " << counters.failed << std::endl;
}

// A run that saved nothing, or not everything at once, is no success.
int ExitStatus(const HeadlessRun& run, std::ostream& err)
{
    if (!run.printer.AllStopsClean()) {
        err << "quorvant-cli: the log file could not be finished" << std::endl;
        return kMonitorLogFailed;
    }
    if (run.liveLog.RecordCount() == 0) {
        // A device that answered while the run was shorter than one interval is no silent one.
        err << (run.engine->ReadingsProcessed() > 0
                    ? "quorvant-cli: the run ended before the first log interval closed; nothing "
                      "was logged"
                    : "quorvant-cli: no valid reading came from the device; nothing was logged")
            << std::endl;
        return kMonitorNoDevice;
    }
    const std::uint32_t failures = run.engine->Health().writeFailures;
    if (failures > 0) {
        err << "quorvant-cli: " << failures
            << " record(s) could not be written to the log file when they were made" << std::endl;
        return kMonitorLogFailed;
    }
    return kMonitorOk;
}

int Monitor(const MonitorOptions& options, std::ostream& out, std::ostream& err)
{
    int argc = 1;
    char name[] = "quorvant-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    HeadlessRun run(options, out, err);
    run.engine->SetSlaveMode(true);
    const remote::CEngineRemoteSource source(*run.engine, run.liveLog, [&run] {
        return run.alarms ? run.alarms->RaisedStandings() : std::vector<RuleStanding>();
    });
    std::unique_ptr<remote::CRemoteServer> remoteView;
    if (options.serve.Wanted() &&
        !(remoteView = StartMonitorServe(options.serve, source, out, err))) {
        return kMonitorServeFailed;
    }
    QObject context;
    if (!StartAlarms(run, options, context, err) || !StartSeal(run, options, out, err) ||
        !StartMqtt(run, options, source, err)) {
        return kMonitorUsage;
    }
    if (!run.engine->StartReading()) {
        err << "quorvant-cli: the device at the given address does not answer" << std::endl;
        return kMonitorNoDevice;
    }
    CatchStopSignals();
    if (options.weather) {
        AwaitWeatherSensors(run, err);
    }
    CMonitorService service(run.readingLoop, context);
    run.engine->AddHealthObserver(&service);
    bool stopDue = false;
    WatchForStop(run, options, context, service, stopDue);
    // The log starts once the device has told its weighting; a device slow to describe itself
    // adds its microphone facts to the log information when it does.
    run.engine->StartStopLog(true, true, false);
    RunEventsUntil([&run] { return !run.engine->LogStartPending(); });
    if (!run.engine->Logging()) {
        err << "quorvant-cli: the log could not be started" << std::endl;
        return kMonitorLogFailed;
    }
    service.LogStarted(run.liveLog.Path());
    if (!stopDue) {
        QCoreApplication::exec();
    }
    ReleaseStopSignals();
    if (run.engine->Logging()) {
        run.engine->StartStopLog(false, true, false);
    }
    if (remoteView) {
        remoteView->Finish(kRemoteFinishMs);
    }
    if (run.alarms) {
        run.alarms->Finish();
    }
    if (run.mqtt) {
        run.mqtt->Finish();
    }
    run.engine->RemoveHealthObserver(&service);
    if (options.mail.given) {
        FinishMail(run, out, err);
    }
    if (run.engine->DeviceIdentityPending()) {
        err << "quorvant-cli: the device did not describe itself in time; the log lacks its "
               "microphone facts"
            << std::endl;
    }
    return ExitStatus(run, err);
}

}  // namespace

int RunMonitor(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    MonitorOptions options;
    std::string error;
    if (!ParseMonitorOptions(arguments, options, error)) {
        PrintUsageError(err, "monitor", error);
        return kMonitorUsage;
    }
    // Under a service manager every line on stderr reaches the journal as an error, unless it
    // says otherwise.
    if (StandardErrorIsJournal()) {
        CJournalLineBuffer journal(err.rdbuf(), JournalPriority::Error);
        std::ostream journalErr(&journal);
        return Monitor(options, out, journalErr);
    }
    return Monitor(options, out, err);
}

}  // namespace quorvant::cli
