/*
 * Runs the fleet command of quorvant-cli as a child process and checks what it prints, how it
 * exits and what it leaves in its archive folder. Tests that collect records wait until the output
 * says archiving has begun, publish through a broker, poll the archived file until its count is
 * right, and only then send the signal. Other tests give the command a setup it must refuse and
 * wait for it to exit by itself. The last test calls the option parser in-process with a table of
 * command lines.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "CliProcess.h"
#include "Eventually.h"
#include "FleetTestStation.h"
#include "HttpGet.h"
#include "MosquittoBroker.h"
#include "SimProcess.h"
#include "cli/FleetOptions.h"
#include "mqtt/MqttNames.h"
#include "mqtt/StationLogFile.h"

namespace quorvant::mqtt {
namespace {

using test::CliProcess;
using test::MosquittoBroker;

const std::string kPrefix = "quorvant/v1";

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The output of `quorvant-cli ARGUMENTS`, and its exit status.
std::string CliOutput(const std::string& arguments, int* status)
{
    const std::string command = std::string(QUORVANT_CLI_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    // -1 also stands for a pipe that never opened: its low seven bits are all set, so WIFEXITED is
    // false and the caller sees -1, a value no normal exit gives.
    const int result = pipe != nullptr ? pclose(pipe) : -1;
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

using test::Eventually;

// Each call opens the file anew, so it can be polled while the collector writes. A file that is
// missing, or that cannot be opened or counted, gives 0, the same as an empty log; that lets
// Eventually start before the file exists.
std::uint64_t RecordsIn(const std::string& path)
{
    StationLogFile file;
    std::string why;
    std::uint64_t count = 0;
    return file.Open(path, &why) && file.CountRecords(&count, &why) ? count : 0;
}

// Each test gets its own folder, and the paths below are only names in it until something writes
// there. CliProcess objects are locals of the test bodies, so they are destroyed before TearDown
// deletes the folder.
class FleetCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/quorvant-fleet-XXXXXX";
        m_folder = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Archive() const { return m_folder + "/archive å"; }
    std::string ErrFile() const { return m_folder + "/fleet.err"; }
    std::string OutFile() const { return m_folder + "/fleet.out"; }
    std::string PrivateFile(const std::string& name, const std::string& line) const
    {
        const std::string path = m_folder + "/" + name;
        // The temporary stream is closed at the end of this statement, so the line is written
        // before the mode changes. Mode 0600 matters: the command refuses a password or token file
        // that others can read, as the tests with 0644 show.
        std::ofstream(path) << line << "\n";
        chmod(path.c_str(), 0600);
        return path;
    }
    // Until the collector has said it runs: a signal before that would end it by default.
    bool Started() const
    {
        return Eventually(
            [&] { return ReadAll(OutFile()).find("fleet: archiving") != std::string::npos; }, 10);
    }

    std::string m_folder;
};

// A real station over TLS with logins on both sides, watched by a profile: the dashboard shows
// its open alarm from its status, what it recorded is in the archive, and the command-line
// tools read the archived log as they read the station's own file.
TEST_F(FleetCommandTest, ARealStationsRecordsLandInTheArchiveAndReadAsItsOwnLog)
{
    MosquittoBroker::Options brokerOptions;
    brokerOptions.tls = true;
    brokerOptions.users = {{"station", "st pass"}, {"fleet", "fl pass"}};
    MosquittoBroker broker(brokerOptions);
    ASSERT_TRUE(broker.Running()) << broker.Error();
    const std::string token = "0123456789abcdef0123456789abcdef";
    // Port 0 lets the system pick a free port, so runs side by side do not collide; the real
    // number is read from the output below.
    CliProcess fleet({"fleet", "--broker", broker.Url(), "--archive", Archive(), "--mqtt-ca-file",
                      broker.CaFile(), "--mqtt-user", "fleet", "--mqtt-password-file",
                      PrivateFile("fleet.pass", "fl pass"), "--serve", "127.0.0.1:0",
                      "--serve-token-file", PrivateFile("token", token)},
                     ErrFile(), {}, OutFile());
    ASSERT_TRUE(Started()) << ReadAll(ErrFile());
    std::smatch port;
    // The matches in port point into this string, and port[1] is read again while polling, so the
    // text needs a name and must live as long as port.
    const std::string out = ReadAll(OutFile());
    ASSERT_TRUE(std::regex_search(out, port, std::regex("dashboard at http://127.0.0.1:(\\d+)/")))
        << out;
    const std::string profile = m_folder + "/konsert.json";
    std::ofstream(profile) << R"({"name": "Konsert", "rules": [{"name": "Lmax över år",)"
                           << R"( "metric": "Lmax", "window": {"kind": "record"}, "limit": 40}]})";

    const std::string station = "Bühne 舞台 Å";
    const std::string log = m_folder + "/stage ß.leq";
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start());
    const std::vector<std::string> arguments = {"monitor",
                                                "--device",
                                                sim.Peer(),
                                                "--community",
                                                test::kTestCommunity,
                                                "--out",
                                                log,
                                                "--interval",
                                                "1",
                                                "--quiet",
                                                "--profile",
                                                profile,
                                                "--mqtt",
                                                broker.Url(),
                                                "--station",
                                                station,
                                                "--mqtt-ca-file",
                                                broker.CaFile(),
                                                "--mqtt-user",
                                                "station"};
    CliProcess monitor(arguments, m_folder + "/monitor.err",
                       {{"QUORVANT_MQTT_PASSWORD", "st pass"}});
    // The status goes out at the log's start and every ten seconds: the second one names the
    // alarm the first records opened.
    std::string stations;
    EXPECT_TRUE(Eventually(
        [&] {
            // Kept outside the lambda so that the checks after the wait look at the very answer
            // that held the alarm, and a timeout can print the last one.
            stations = test::HttpGet(std::stoi(port[1]), "/api/v1/stations", token).body;
            return stations.find(R"("rule":"Lmax över år")") != std::string::npos;
        },
        30))
        << stations << "\n"
        << ReadAll(ErrFile());
    EXPECT_NE(stations.find(R"("state":"open")"), std::string::npos) << stations;
    EXPECT_NE(stations.find(R"("log_running":true)"), std::string::npos) << stations;
    EXPECT_NE(stations.find(R"("health":{"readingsLost":false)"), std::string::npos) << stations;
    EXPECT_EQ(ReadAll(ErrFile()).find("ignored"), std::string::npos) << ReadAll(ErrFile());
    // The station has to end first: only then does its file stop growing, so that the count taken
    // next is final and the archive can be held to it exactly.
    ASSERT_EQ(monitor.Signal(SIGTERM), 0) << ReadAll(m_folder + "/monitor.err");

    StationLogFile own;
    std::string why;
    ASSERT_TRUE(own.Open(log, &why)) << why;
    const std::uint64_t records = RecordsIn(log);
    ASSERT_GE(records, 3u);
    // The archive keeps a folder for each station and names the file by the log's id, made from
    // the start time in the station's own header and its base name. The test can therefore work
    // out the path instead of searching for it.
    const std::string archived = Archive() + "/" + station + "/" +
                                 MakeLogId(own.Header().startTime, own.BaseName()) + ".leq";
    EXPECT_TRUE(Eventually([&] { return RecordsIn(archived) == records; }, 20))
        << RecordsIn(archived) << " of " << records << "\n"
        << ReadAll(ErrFile());
    // The archive is complete by now, so the total printed at exit must equal the station's count.
    // The text searched for stops after "Duplicates: " and leaves that number open.
    EXPECT_EQ(fleet.Signal(SIGTERM), 0) << ReadAll(ErrFile());
    EXPECT_NE(
        ReadAll(OutFile()).find("Records archived: " + std::to_string(records) + " Duplicates: "),
        std::string::npos)
        << ReadAll(OutFile());
    EXPECT_EQ(ReadAll(ErrFile()).find("fl pass"), std::string::npos) << "the password was printed";

    int status = 0;
    const std::string ownDump = CliOutput("dump " + Quoted(log), &status);
    ASSERT_EQ(status, 0) << ownDump;
    EXPECT_EQ(CliOutput("dump " + Quoted(archived), &status), ownDump);
    EXPECT_EQ(status, 0);
    const std::string info = CliOutput("info --json " + Quoted(archived), &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("\"record_count\":" + std::to_string(records)), std::string::npos) << info;
}

// SIGINT ends it as SIGTERM does: everything received is durable and counted.
TEST_F(FleetCommandTest, SigintEndsItWithEveryReceivedRecordInTheArchive)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    CliProcess fleet(
        {"fleet", "--broker", broker.Url(), "--archive", Archive(), "--prefix", "site/7"},
        ErrFile(), {}, OutFile());
    ASSERT_TRUE(Started()) << ReadAll(ErrFile());
    test::FleetTestStation station("site/7", "Straße", 1'800'000'000, 40);
    ASSERT_TRUE(station.Start(broker.Url()));
    ASSERT_TRUE(station.PublishRecords(0, 40));
    const std::string archived = Archive() + "/Straße/" + station.LogId() + ".leq";
    ASSERT_TRUE(Eventually([&] { return RecordsIn(archived) == 40; }, 20)) << ReadAll(ErrFile());
    EXPECT_EQ(fleet.Signal(SIGINT), 0) << ReadAll(ErrFile());
    StationLogFile file;
    std::string why;
    ASSERT_TRUE(file.Open(archived, &why)) << why;
    EXPECT_EQ(file.Header().recordCount, 40u) << "the header's count is written at the end";
    std::string bytes;
    for (std::uint64_t i = 0; i < 40; ++i) {
        std::string record;
        ASSERT_TRUE(file.ReadRecord(i, &record, &why)) << why;
        bytes += record;
    }
    EXPECT_EQ(bytes, station.RecordBytes(40));
    // Duplicates come from the station answering the want of a log new to the archive.
    EXPECT_NE(ReadAll(OutFile()).find("Records archived: 40 Duplicates: "), std::string::npos)
        << ReadAll(OutFile());
}

TEST_F(FleetCommandTest, AnArchiveFolderThatCannotBeMadeEndsItAtOnce)
{
    // A folder cannot be made beneath a regular file, whatever rights the user has, so this fails
    // for root too, where a folder without write permission would not.
    const std::string blocker = PrivateFile("plain file", "x");
    CliProcess fleet({"fleet", "--broker", "mqtt://127.0.0.1:1", "--archive", blocker + "/sub"},
                     ErrFile(), {}, OutFile());
    // No signal is sent: the command has to give up by itself, and no broker is started for it.
    // Status 3 stands apart from the 5 that a dashboard failure gives.
    EXPECT_EQ(fleet.Wait(), 3);
    EXPECT_NE(ReadAll(ErrFile()).find("quorvant-cli: fleet: the archive folder " + blocker +
                                      "/sub cannot be created"),
              std::string::npos)
        << ReadAll(ErrFile());
}

TEST_F(FleetCommandTest, ADashboardThatCannotStartEndsItWithItsReason)
{
    // The token's text is the one accepted elsewhere and the broker is up, so the mode 0644 is
    // what is left to stop the start.
    const std::string openToken = m_folder + "/token";
    std::ofstream(openToken) << "0123456789abcdef0123456789abcdef\n";
    chmod(openToken.c_str(), 0644);
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    CliProcess fleet({"fleet", "--broker", broker.Url(), "--archive", Archive(), "--serve",
                      "127.0.0.1:0", "--serve-token-file", openToken},
                     ErrFile(), {}, OutFile());
    EXPECT_EQ(fleet.Wait(), 5);
    EXPECT_NE(ReadAll(ErrFile()).find("chmod 600"), std::string::npos) << ReadAll(ErrFile());
}

TEST(FleetOptionsTest, OptionsThatCannotWorkAreRefusedWithAReason)
{
    char pattern[] = "/tmp/quorvant-fleet-options-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string openFile = folder + "/open.pass";
    std::ofstream(openFile) << "secret\n";
    chmod(openFile.c_str(), 0644);
    // The reason is a part of the message to look for, not the whole. An entry such as "--broker:
    // " fixes only which option is blamed and leaves the wording after it open.
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    const Case cases[] = {
        {{"--archive", "a"}, "--broker and --archive are required"},
        {{"--broker", "mqtt://b"}, "--broker and --archive are required"},
        {{"--broker", "tcp://b", "--archive", "a"}, "--broker: "},
        {{"--broker", "mqtt://u:p@b", "--archive", "a"}, "--broker: "},
        {{"--broker", "mqtt://b", "--archive", "a", "--prefix", "x/+"}, "--prefix: "},
        {{"--broker", "mqtt://b", "--archive", "a", "--station", "S"},
         "unknown option '--station'"},
        {{"--broker", "mqtt://b", "--archive"}, "--archive needs a value"},
        {{"--broker", "mqtt://broker.example", "--archive", "a", "--mqtt-user", "u"},
         "would send the password in clear"},
        {{"--broker", "mqtts://b", "--archive", "a", "--mqtt-user", "u"}, "QUORVANT_MQTT_PASSWORD"},
        {{"--broker", "mqtts://b", "--archive", "a", "--mqtt-user", "u", "--mqtt-password-file",
          openFile},
         "chmod 600"},
        {{"--broker", "mqtts://b", "--archive", "a", "--mqtt-password-file", openFile},
         "--mqtt-password-file needs --mqtt-user"},
        {{"--broker", "mqtt://b", "--archive", "a", "--mqtt-ca-file", "/etc/hostname"},
         "need a mqtts:// broker"},
        {{"--broker", "mqtt://b", "--archive", "a", "--serve", "127.0.0.1:8480"},
         "--serve needs --serve-token-file"},
        {{"--broker", "mqtt://b", "--archive", "a", "--serve", "localhost:8480"},
         "invalid value 'localhost:8480' for --serve"},
        {{"--broker", "mqtt://b", "--archive", "a", "--serve", "127.0.0.1:8480",
          "--serve-token-file", "t", "--serve-cert", "c"},
         "--serve-cert and --serve-key go together"},
        {{"--broker", "mqtt://b", "--archive", "a", "--serve-token-file", "t"}, "need --serve"},
        {{"--broker", "mqtt://b", "--archive", "a", "--stale-after", "0"},
         "invalid value '0' for --stale-after"},
        {{"--broker", "mqtt://b", "--archive", "a", "--stale-after", "2m"},
         "invalid value '2m' for --stale-after"},
    };
    // A password left in the tester's environment would satisfy the row that expects this variable
    // to be asked for, so it goes before the loop.
    unsetenv("QUORVANT_MQTT_PASSWORD");
    for (const Case& c : cases) {
        FleetOptions options;
        std::string error;
        EXPECT_FALSE(ParseFleetOptions(c.arguments, options, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << ": " << error;
    }
    FleetOptions options;
    std::string error;
    EXPECT_TRUE(ParseFleetOptions(
        {"--broker", "mqtt://127.0.0.1", "--archive", "a", "--prefix", "site/7"}, options, error))
        << error;
    EXPECT_EQ(options.mqtt.prefix, "site/7");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorvant::mqtt
