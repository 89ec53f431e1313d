/*
 * Runs the monitor command as a real process against a simulated device and a Mosquitto broker,
 * and compares what a subscriber received with what the log file holds. The tests draw on four
 * sources: the log on disk, the collector's messages, the acknowledged count in the state file and
 * the text on stderr. Between them they cover a plain run, a broker outage, a killed station, a
 * replay on request and a refused login. The last test needs no process and calls the option
 * parser directly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "CliProcess.h"
#include "Eventually.h"
#include "MessageCollector.h"
#include "MosquittoBroker.h"
#include "ReceivedRecords.h"
#include "SimProcess.h"
#include "cli/MonitorOptions.h"
#include "mqtt/CReplayState.h"
#include "mqtt/MqttNames.h"
#include "mqtt/RecordMessage.h"
#include "mqtt/StationLogFile.h"

namespace quorvant::mqtt {
namespace {

using test::ExpectWholeLog;
using test::MessageCollector;
using test::MosquittoBroker;
using test::ReceivedFor;
using test::RecordsIn;
using test::SimProcess;

// Spaces and letters outside ASCII have to survive in topics, in messages and in the name of the
// state file.
const std::string kStation = "Bühne 舞台 Å";
const std::string kPrefix = "quorvant/v1";

using MonitorProcess = test::CliProcess;

class MonitorMqttTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quorvant-monitor-mqtt-XXXXXX";
        m_folder = mkdtemp(pattern);
        ASSERT_TRUE(m_sim.Start());
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::vector<std::string> Arguments(const MosquittoBroker& broker,
                                       const std::vector<std::string>& extra = {}) const
    {
        // One record per second, which the waiting times in the tests build on. Options in `extra`
        // come last.
        std::vector<std::string> arguments = {
            "monitor", "--device",   m_sim.Peer(), "--community", test::kTestCommunity,
            "--out",   Log(),        "--interval", "1",           "--quiet",
            "--mqtt",  broker.Url(), "--station",  kStation};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }
    std::string Log() const { return m_folder + "/stage å.leq"; }
    // The name a second run writes to when the first log already exists: Numbered(1) is "stage
    // å(1).leq".
    std::string Numbered(int n) const
    {
        return m_folder + "/stage å(" + std::to_string(n) + ").leq";
    }
    std::string ErrFile() const { return m_folder + "/stderr.txt"; }
    std::string Err() const
    {
        std::ifstream file(ErrFile());
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Repeats the monitor's default for the state file, next to the log and named after the
    // station. A change of that rule has to be made here too.
    std::string StateFile() const { return m_folder + "/quorvant-mqtt-" + kStation + ".state"; }

    // A collector whose session the broker keeps (and persists over its restarts), so that what
    // it misses while the broker is down reaches it afterwards.
    static MqttConnection Collector(const MosquittoBroker& broker)
    {
        MqttConnection connection;
        connection.url = broker.Url();
        // The broker finds a kept session by its client id, so the id must stay the same over
        // reconnects. Two collectors with this id on one broker would push each other off.
        connection.clientId = "test-collector";
        connection.cleanSession = false;
        // Fixed at one second so that the collector is soon back after the broker restarts.
        connection.reconnectMinSeconds = 1;
        connection.reconnectMaxSeconds = 1;
        return connection;
    }

    std::string m_folder;
    SimProcess m_sim;
};

using test::Eventually;

// Reads the file afresh on each call, so it can be polled while a monitor is running. A log
// without an entry gives 0, the same as one with nothing acknowledged.
std::uint64_t AckedInState(const std::string& stateFile, const std::string& path)
{
    CReplayState state(stateFile);
    std::string why;
    state.Load(&why);
    for (const auto& log : state.Logs()) {
        if (log.path == path) {
            return log.acked;
        }
    }
    return 0;
}

TEST_F(MonitorMqttTest, EveryRecordOfARunArrivesWithItsOriginalTime)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    MessageCollector collector;
    ASSERT_TRUE(collector.Start(Collector(broker), kPrefix + "/#"));
    MonitorProcess monitor(Arguments(broker, {"--duration", "6"}), ErrFile());
    // Waiting for the process to end first means that the log no longer grows when its records are
    // counted below.
    EXPECT_EQ(monitor.Wait(), 0) << Err();
    const auto messages = collector.Await(RecordsIn(Log()), 10, Topic(kPrefix, kStation, "record"));
    // Await(1, 1) returns at once with all that has arrived on all topics, not with one message.
    ExpectWholeLog(collector.Await(1, 1), Log());
    StationLogFile file;
    std::string why;
    ASSERT_TRUE(file.Open(Log(), &why));
    for (const auto& [index, records] : ReceivedFor(messages, Log())) {
        const RecordMessage& record = records.front();
        // A record carries seconds since the start of the log: with a start at 12:00:00 and a time
        // of 3, the message must say 12:00:03 UTC.
        const std::time_t utc = file.Header().startTime + record.time;
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&utc));
        EXPECT_EQ(record.utc, text) << "record " << index;
        EXPECT_EQ(record.station, kStation);
    }
    EXPECT_NE(Err().find("quorvant-cli: MQTT: connected to the broker 127.0.0.1:"),
              std::string::npos)
        << Err();
    // The state holds a count, not the last index, so it equals the number of records once all are
    // acknowledged.
    EXPECT_EQ(AckedInState(StateFile(), Log()), RecordsIn(Log()));
}

TEST_F(MonitorMqttTest, RecordsOfABrokerOutageArriveInOrderAfterIt)
{
    MosquittoBroker::Options options;
    // Without persistence the broker would forget the collector's session and its undelivered
    // messages when it stops.
    options.persistence = true;
    MosquittoBroker broker(options);
    ASSERT_TRUE(broker.Running()) << broker.Error();
    MessageCollector collector;
    ASSERT_TRUE(collector.Start(Collector(broker), Topic(kPrefix, kStation, "record")));
    MonitorProcess monitor(Arguments(broker), ErrFile());
    ASSERT_EQ(collector.Await(3, 20).size(), 3u) << Err();

    broker.Stop();
    // Long enough for about twenty records to pile up at one per second.
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const std::uint64_t duringOutage = RecordsIn(Log());
    // Three records reached the collector, and a fourth may have been acknowledged just before the
    // stop. Anything beyond that would be counted without the broker having it.
    EXPECT_LE(AckedInState(StateFile(), Log()), 4u) << "the state claims what the broker lacks";
    ASSERT_TRUE(broker.Start()) << broker.Error();
    ASSERT_TRUE(
        Eventually([&] { return AckedInState(StateFile(), Log()) >= duringOutage + 2; }, 30))
        << Err();
    EXPECT_EQ(monitor.Signal(SIGTERM), 0) << Err();
    ASSERT_TRUE(Eventually(
        [&] { return ReceivedFor(collector.Await(1, 0), Log()).size() == RecordsIn(Log()); }, 10));
    ExpectWholeLog(collector.Await(1, 0), Log());
    EXPECT_NE(Err().find("quorvant-cli: MQTT: lost the connection to the broker"),
              std::string::npos)
        << Err();
}

TEST_F(MonitorMqttTest, AStationKilledDuringAnOutageLosesNothingAndRepeatsNothingItHadSent)
{
    MosquittoBroker::Options options;
    options.persistence = true;
    MosquittoBroker broker(options);
    ASSERT_TRUE(broker.Running()) << broker.Error();
    MessageCollector collector;
    ASSERT_TRUE(collector.Start(Collector(broker), Topic(kPrefix, kStation, "record")));
    {
        MonitorProcess first(Arguments(broker), ErrFile());
        ASSERT_EQ(collector.Await(3, 20).size(), 3u) << Err();
        broker.Stop();
        std::this_thread::sleep_for(std::chrono::seconds(4));
        // SIGKILL cannot be caught, so the process gets no chance to save anything on its way out.
        // What the next run knows is what was already on disk.
        first.Signal(SIGKILL);
    }
    // Read after the process is dead and before the next one starts, so both numbers stand still.
    const std::uint64_t ackedAtKill = AckedInState(StateFile(), Log());
    const std::uint64_t firstLog = RecordsIn(Log());
    // With nothing left unacknowledged there would be nothing to replay, and the rest of the test
    // would prove nothing.
    ASSERT_GT(firstLog, ackedAtKill) << "nothing was recorded during the outage";

    MonitorProcess second(Arguments(broker), ErrFile());
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(Numbered(1)); }, 20)) << Err();
    // The broker is still down, so the new log gathers a backlog of its own next to that of the
    // old one.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(broker.Start()) << broker.Error();
    ASSERT_TRUE(Eventually(
        [&] {
            // The first log is finished and must match exactly, while the second still grows and
            // can only be given a lower bound.
            return AckedInState(StateFile(), Log()) == firstLog &&
                   AckedInState(StateFile(), Numbered(1)) >= 3;
        },
        30))
        << Err();
    EXPECT_EQ(second.Signal(SIGTERM), 0) << Err();
    ASSERT_TRUE(Eventually(
        [&] {
            return ReceivedFor(collector.Await(1, 0), Numbered(1)).size() == RecordsIn(Numbered(1));
        },
        10));

    const auto messages = collector.Await(1, 0);
    ExpectWholeLog(messages, Log());
    ExpectWholeLog(messages, Numbered(1));
    // The restarted station replays exactly what the broker had not acknowledged. The collector
    // may still see an acknowledged record twice: the broker keeps a QoS 1 delivery to a
    // subscriber whose acknowledgement it had not received when it stopped, and delivers it
    // again after its restart, as the protocol allows. So the station's own count is checked.
    const std::string replayed = std::to_string(firstLog - ackedAtKill) + " record(s) of stage " +
                                 "\u00e5.leq were not acknowledged by the broker; replaying them";
    EXPECT_NE(Err().find(replayed), std::string::npos) << Err();
}

TEST_F(MonitorMqttTest, AWantOverTlsWithALoginMakesTheStationReplayFromItsIndex)
{
    MosquittoBroker::Options options;
    options.tls = true;
    // Two logins show that station and collector each use their own. The space inside the
    // station's password has to come through unharmed.
    options.users = {{"station", "pass word"}, {"collector", "other"}};
    MosquittoBroker broker(options);
    ASSERT_TRUE(broker.Running()) << broker.Error();
    MqttConnection connection = Collector(broker);
    connection.caFile = broker.CaFile();
    connection.user = "collector";
    connection.password = "other";
    MessageCollector collector;
    ASSERT_TRUE(collector.Start(connection, Topic(kPrefix, kStation, "record")));

    const std::string passwordFile = m_folder + "/mqtt.pass";
    // The file ends in a newline that is not part of the password, so the login works only if it
    // is dropped and the inner space kept.
    std::ofstream(passwordFile) << "pass word\n";
    // A file that others can read is refused, as the options test below shows.
    chmod(passwordFile.c_str(), 0600);
    MonitorProcess monitor(Arguments(broker, {"--mqtt-ca-file", broker.CaFile(), "--mqtt-user",
                                              "station", "--mqtt-password-file", passwordFile}),
                           ErrFile());
    ASSERT_EQ(collector.Await(4, 20).size(), 4u) << Err();
    StationLogFile file;
    std::string why;
    ASSERT_TRUE(file.Open(Log(), &why)) << why;
    WantMessage want;
    // The want must name the log by the id the station gives it, so the id is built from the
    // header and base name of the file itself.
    want.logs[MakeLogId(file.Header().startTime, file.BaseName())] = 1;
    int id = 0;
    // Published retained, so the broker also hands it to a station that subscribes only later.
    ASSERT_TRUE(collector.Client().Publish(Topic(kPrefix, kStation, "want"),
                                           EncodeWantMessage(want), 1, true, &id, &why));
    ASSERT_TRUE(
        Eventually([&] { return ReceivedFor(collector.Await(1, 0), Log())[1].size() >= 2; }, 10))
        << Err();
    EXPECT_EQ(monitor.Signal(SIGTERM), 0) << Err();
    EXPECT_NE(Err().find("the collector wants log " + want.logs.begin()->first +
                         " from record 1; replaying it"),
              std::string::npos)
        << Err();
    EXPECT_EQ(Err().find("pass word"), std::string::npos) << "the password was printed";
}

TEST_F(MonitorMqttTest, AWrongPasswordIsToldAndTheLogGoesOn)
{
    MosquittoBroker::Options options;
    options.users = {{"station", "right"}};
    MosquittoBroker broker(options);
    ASSERT_TRUE(broker.Running()) << broker.Error();
    // The password reaches the process through its environment, the other way in besides a file.
    MonitorProcess monitor(Arguments(broker, {"--mqtt-user", "station", "--duration", "3"}),
                           ErrFile(), {{"QUORVANT_MQTT_PASSWORD", "wrong"}});
    // A refused login must not end the measurement: the run lasts its three seconds and exits with
    // 0.
    EXPECT_EQ(monitor.Wait(), 0) << Err();
    EXPECT_NE(Err().find("refused the connection: Connection Refused: not authorised"),
              std::string::npos)
        << Err();
    // One less than the three seconds would allow, to leave room for the start.
    EXPECT_GE(RecordsIn(Log()), 2u);
    // What was never published is kept for the next run.
    EXPECT_EQ(AckedInState(StateFile(), Log()), 0u);
}

TEST(MonitorMqttOptionsTest, OptionsThatCannotWorkAreRefusedWithAReason)
{
    char pattern[] = "/tmp/quorvant-mqtt-options-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string openFile = folder + "/open.pass";
    std::ofstream(openFile) << "secret\n";
    // Set explicitly so that the umask of the test run cannot make the file private.
    chmod(openFile.c_str(), 0644);
    struct Case {
        std::vector<std::string> extra;
        const char* reason;
    };
    const Case cases[] = {
        {{"--mqtt", "mqtt://127.0.0.1:1883"}, "--mqtt needs --station NAME"},
        {{"--station", "S"}, "need --mqtt"},
        {{"--mqtt", "tcp://broker", "--station", "S"}, "must start with mqtt:// or mqtts://"},
        {{"--mqtt", "mqtt://b", "--station", "a/b"}, "--station:"},
        {{"--mqtt", "mqtt://b", "--station", "S", "--mqtt-prefix", "x/#"}, "--mqtt-prefix:"},
        {{"--mqtt", "mqtt://b", "--station", "S", "--mqtt-discovery", "yes"}, "needs on or off"},
        {{"--mqtt", "mqtts://b", "--station", "S", "--mqtt-user", "u", "--mqtt-password-file",
          openFile},
         "chmod 600"},
        {{"--mqtt", "mqtt://broker.example", "--station", "S", "--mqtt-user", "u"},
         "would send the password in clear"},
        {{"--mqtt", "mqtts://b", "--station", "S", "--mqtt-user", "u"}, "QUORVANT_MQTT_PASSWORD"},
        {{"--mqtt", "mqtt://b", "--station", "S", "--mqtt-ca-file", "/etc/hostname"},
         "need a mqtts:// broker"},
        {{"--mqtt", "mqtts://b", "--station", "S", "--mqtt-cert", "/etc/hostname"},
         "--mqtt-cert and --mqtt-key go together"},
    };
    // A value left in the environment would satisfy the case that expects the password to be
    // missing.
    unsetenv("QUORVANT_MQTT_PASSWORD");
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--device", "127.0.0.1", "--out", folder + "/x.leq"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        MonitorOptions options;
        std::string error;
        EXPECT_FALSE(ParseMonitorOptions(arguments, options, error)) << c.reason;
        // Checking the reason as well as the refusal catches a case that is turned down for
        // something else.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << ": " << error;
        // "secret" is the content of the password file, which no message may repeat.
        EXPECT_EQ(error.find("secret"), std::string::npos);
    }
    MonitorOptions options;
    std::string error;
    // The same device and output options now pass with a complete set, so the refusals above come
    // from the added ones.
    ASSERT_TRUE(ParseMonitorOptions(
        {"--device", "127.0.0.1", "--out", folder + "/x.leq", "--mqtt", "mqtts://broker.example",
         "--station", "舞台", "--mqtt-prefix", "site/north", "--mqtt-discovery", "off"},
        options, error))
        << error;
    EXPECT_EQ(options.mqtt.station, "舞台");
    EXPECT_EQ(options.mqtt.prefix, "site/north");
    EXPECT_FALSE(options.mqtt.discovery);
    // No state file was named: its folder comes from --out and its name from the station.
    EXPECT_EQ(options.mqtt.stateFile, folder + "/quorvant-mqtt-舞台.state");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorvant::mqtt
