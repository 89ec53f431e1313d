/*
 * Runs the fleet collector as a long-lived process: it parses the arguments, starts the collector
 * against the broker, puts a dashboard over it when one is asked for, then waits in the Qt event
 * loop for a stop signal. A failure at any stage takes down what was started before it and returns
 * that stage's own exit status. The dashboard reads the collector through a source that only
 * refers to it, so it has to go before the collector does.
 */
#include "cli/FleetCommand.h"

#include <QCoreApplication>
#include <QTimer>

#include <mutex>

#include "cli/CliOptions.h"
#include "cli/FleetDashboardSource.h"
#include "cli/FleetOptions.h"
#include "cli/MonitorServe.h"
#include "cli/StopSignal.h"
#include "cli/UsageError.h"
#include "mqtt/CFleetCollector.h"
#include "remote/CFleetServer.h"

namespace quorvant::cli {

namespace {

constexpr int kSignalCheckMs = 100;
// A broker back after an outage is found again within this long.
constexpr int kReconnectMaxSeconds = 10;

// The collector's notes come from its own and the broker client's threads.
class NotePrinter {
public:
    explicit NotePrinter(std::ostream& err) : m_err(err) {}
    void Print(const std::string& note)
    {
        std::lock_guard lock(m_mutex);
        m_err << "quorvant-cli: " << note << std::endl;
    }

private:
    std::ostream& m_err;
    std::mutex m_mutex;
};

void RunUntilStopped()
{
    QTimer signalCheck;
    // The stop request is polled from the event loop, so up to about 100 ms can pass between the
    // signal and the quit.
    QObject::connect(&signalCheck, &QTimer::timeout, [] {
        if (StopRequested()) {
            QCoreApplication::quit();
        }
    });
    signalCheck.start(kSignalCheckMs);
    QCoreApplication::exec();
}

}  // namespace

int RunFleet(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    FleetOptions options;
    std::string error;
    if (!ParseFleetOptions(arguments, options, error)) {
        PrintUsageError(err, "fleet", error);
        return kExitUsage;
    }
    // QCoreApplication keeps references to argc and argv, so these locals must be declared before
    // it and outlive it.
    int argc = 1;
    char name[] = "quorvant-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // The collector's callback captures this by reference; declared first, it is destroyed after
    // the collector.
    NotePrinter notes(err);
    mqtt::FleetCollectorOptions collectorOptions;
    collectorOptions.prefix = options.mqtt.prefix;
    collectorOptions.archiveDirectory = options.archive;
    mqtt::CFleetCollector collector(collectorOptions,
                                    [&notes](const std::string& note) { notes.Print(note); });
    mqtt::MqttConnection connection = MqttConnectionOf(options.mqtt);
    connection.reconnectMaxSeconds = kReconnectMaxSeconds;
    CatchStopSignals();
    if (!collector.Start(connection, &error)) {
        ReleaseStopSignals();
        err << "quorvant-cli: fleet: " << error << std::endl;
        return kFleetCannotStart;
    }
    const CFleetDashboardSource source(collector, options.staleAfterSeconds);
    std::unique_ptr<remote::CFleetServer> dashboard;
    // The assignment runs only when a dashboard is wanted; a null result then means it could not
    // start.
    if (options.serve.Wanted() && !(dashboard = StartServe<remote::CFleetServer>(
                                        options.serve, source, "fleet dashboard", out, err))) {
        ReleaseStopSignals();
        collector.Stop();
        return kFleetServeFailed;
    }
    out << "fleet: archiving the stations under " << options.mqtt.prefix << "/ into "
        << options.archive << std::endl;
    RunUntilStopped();
    ReleaseStopSignals();
    dashboard.reset();
    const bool closed = collector.Stop();
    // Read after Stop, so the totals take in what was archived up to the end.
    const mqtt::CFleetCollector::Counters counters = collector.CurrentCounters();
    out << "Records archived: " << counters.appended << " Duplicates: " << counters.duplicates
        << " Refused: " << counters.refused << std::endl;
    return closed ? kExitOk : kFleetArchiveFailed;
}

}  // namespace quorvant::cli
