/*
 * Drives the command line program, and in two tests the alarm class directly, to check when alarms
 * are raised and who hears of them. The program logs a simulated device into a temporary folder,
 * with a receiver in place of the webhook's far end. Cli puts the program's output into files of
 * that folder, and the tests then judge the exit status, the text on stderr, the lines the
 * receiver wrote and what is left in the alert queue. The in-process tests feed health events or
 * clock readings by hand, so that they need no device.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "LeqTestSupport.h"
#include "SimProcess.h"
#include "StuckSmtpPeer.h"
#include "WebhookReceiver.h"
#include "cli/CMonitorAlarms.h"

namespace quorvant::test {
namespace {

// Both ends of the webhook use this text: the program reads it from a file, the receiver gets it
// directly. The file has a newline after it and the receiver's copy has none, so a signature
// agrees only if that newline is not taken as part of the secret.
constexpr const char* kSecret = "a-secret-of-some-length";

// A profile every concert breaks (its LAeq rule) and one rule nothing breaks.
constexpr const char* kProfile =
    "{\"name\": \"Klubb Årsta\", \"rules\": [\n"
    " {\"name\": \"LAeq 5 s\", \"metric\": \"LAeq\", \"window\": {\"kind\": \"sliding\", "
    "\"seconds\": 5}, \"limit\": 60},\n"
    " {\"name\": \"LCpeak\", \"metric\": \"LCpeak\", \"window\": {\"kind\": \"record\"}, "
    "\"limit\": 200}]}\n";

class MonitorAlarmsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(dir.File("profile.json")) << kProfile;
        std::ofstream(dir.File("secret")) << kSecret << "\n";
        // A secret file that other users may read is refused, as the last case of the refusal test
        // shows, so without this mode no webhook run would start.
        chmod(dir.File("secret").c_str(), 0600);
    }

    // Runs the program through the shell and waits for it. Paths inside the arguments must
    // therefore be quoted by the caller. The result is the exit status, or -1 when the shell did
    // not end by a normal exit, which matches no status expected here.
    int Cli(const std::string& arguments)
    {
        // Both files are opened with a plain redirect, so every call replaces the output of the
        // one before it.
        const std::string command = std::string(QUORVANT_CLI_PATH) + " " + arguments + " >'" +
                                    dir.File("stdout") + "' 2>'" + dir.File("stderr") + "'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Gives what the latest Cli call wrote to stderr; an earlier call's text is gone by then.
    std::string Stderr() const
    {
        std::ifstream in(dir.File("stderr"));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Builds the common part of a monitor run; callers append further options to it. Six seconds
    // at one record a second are enough to fill the 5-second window of the profile's LAeq rule.
    // The log path is put in quotes, since one test uses a name with blanks in it.
    std::string Monitor(const SimProcess& sim, const std::string& log) const
    {
        return "monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" +
               log + "' --interval 1 --duration 6 --quiet --profile '" + dir.File("profile.json") +
               "'";
    }

    TempDir dir;
};

// The alarm opens once for the episode, is told on stderr and reaches the webhook signed; the
// log it was raised over gives the same verdict when evaluated afterwards.
TEST_F(MonitorAlarmsTest, ALimitBrokenLiveIsToldOnceOnStderrAndToTheWebhook)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "concert"}));
    // Port 0 is no port to connect to: the one in use is read back from Port() and goes into the
    // webhook address below.
    Receiver receiver(0, kSecret, dir.File("received"));
    ASSERT_GT(receiver.Port(), 0);
    // The blanks and the non-ASCII letters are deliberate: the name has to survive the shell, the
    // file system and the JSON of the alert.
    const std::string log = dir.File("Mätning Hall ä.leq");
    const int status =
        Cli(Monitor(sim, log) + " --webhook http://127.0.0.1:" + std::to_string(receiver.Port()) +
            "/alarms --webhook-secret-file '" + dir.File("secret") + "' --alert-queue '" +
            dir.File("queue") + "'");
    ASSERT_EQ(status, 0) << Stderr();
    const std::string err = Stderr();
    EXPECT_NE(err.find("quorvant-cli: alarm opened: LAeq 5 s "), std::string::npos) << err;
    EXPECT_EQ(err.find("alarm opened: LCpeak"), std::string::npos) << err;
    const std::vector<std::string> received = AwaitLines(dir.File("received"), 1, 10);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].find("\"signed\": true"), std::string::npos) << received[0];
    EXPECT_NE(received[0].find("\"profile\": \"Klubb \\u00c5rsta\""), std::string::npos);
    EXPECT_NE(received[0].find("\"log\": \"M\\u00e4tning Hall \\u00e4.leq\""), std::string::npos)
        << received[0];
    // An alert leaves the queue once it is delivered, so an empty folder shows that nothing is
    // left to send again.
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("queue")));
    // Evaluating the finished log with the same profile answers 10 rather than 0, the status for
    // this log with its broken limit.
    EXPECT_EQ(Cli("evaluate '" + log + "' --profile '" + dir.File("profile.json") + "'"), 10);
}

TEST_F(MonitorAlarmsTest, AlertsForADeadReceiverStayQueuedAndTheRunSaysSo)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "concert"}));
    // Port 1: nothing listens there, and no ephemeral port another test takes can be it.
    ASSERT_EQ(Cli(Monitor(sim, dir.File("run.leq")) + " --webhook http://127.0.0.1:1/" +
                  " --webhook-secret-file '" + dir.File("secret") + "'"),
              0)
        << Stderr();
    const std::string err = Stderr();
    EXPECT_NE(err.find("quorvant-cli: webhook: alerts wait in the queue: "), std::string::npos)
        << err;
    // An undelivered alert does not fail the run, which ended with 0 above. The count is one
    // because only the LAeq rule is broken, and its episode raises a single alert.
    EXPECT_NE(err.find("quorvant-cli: webhook: 1 alert(s) not delivered yet"), std::string::npos)
        << err;
    // Beside the log by default.
    EXPECT_FALSE(std::filesystem::is_empty(dir.File("quorvant-alerts")));
}

TEST_F(MonitorAlarmsTest, AlarmOptionsThatCannotWorkAreRefusedBeforeLogging)
{
    std::ofstream(dir.File("open-secret")) << kSecret << "\n";
    chmod(dir.File("open-secret").c_str(), 0644);
    // Neither a profile nor a webhook is part of the base, so each case below brings exactly the
    // options it is about. No simulator is started: a refusal has to come before any device is
    // needed.
    const std::string base = "monitor --device 127.0.0.1:9 --out '" + dir.File("never.leq") + "' ";
    struct Case {
        std::string arguments;
        std::string reason;
    };
    // Each case pairs the options with a piece of the reason expected on stderr. A lone --webhook
    // is tried with and without a profile, since the missing secret must be named either way.
    const Case cases[] = {
        {"--alarm-reminder 60", "--alarm-reminder needs --profile"},
        {"--alarm-quiet webhook=23:00-07:00", "--alarm-quiet webhook needs --webhook"},
        {"--alarm-quiet 23:00-07:00", "--alarm-quiet needs WHO=HH:MM-HH:MM"},
        {"--alarm-quiet webhook=23:00", "--alarm-quiet webhook: quiet hours are HH:MM-HH:MM"},
        {"--alarm-quiet webhook=01:00-02:00,webhook=03:00-04:00",
         "--alarm-quiet names webhook twice"},
        {"--smtp 127.0.0.1:1 --mail-to a@example.org --mail-from b@example.org --alarm-quiet "
         "ops@example.org=22:00-06:00",
         "--alarm-quiet ops@example.org: not a recipient of --mail-to"},
        {"--alarm-disk-hours -1", "--alarm-disk-hours needs a number of hours"},
        {"--alarm-clock-jump soon", "--alarm-clock-jump needs whole seconds"},
        {"--webhook-secret-file '" + dir.File("secret") + "'",
         "--webhook-secret-file and --webhook-ca-file need --webhook"},
        {"--webhook http://127.0.0.1:1/", "--webhook needs --webhook-secret-file"},
        {"--profile no-such", "--profile: no profile named \"no-such\""},
        {"--profile '" + dir.File("profile.json") + "' --webhook http://127.0.0.1:1/",
         "--webhook needs --webhook-secret-file"},
        {"--profile '" + dir.File("profile.json") + "' --webhook ftp://x/ --webhook-secret-file '" +
             dir.File("secret") + "'",
         "--webhook needs an http:// or https:// address"},
        {"--profile '" + dir.File("profile.json") +
             "' --webhook http://127.0.0.1:1/ --webhook-secret-file '" + dir.File("open-secret") +
             "'",
         "is open to other users; chmod 600 it"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cli(base + c.arguments), 1) << c.arguments;
        // Stderr holds only this case's output here, so a reason left by an earlier case cannot
        // satisfy the check.
        EXPECT_NE(Stderr().find(c.reason), std::string::npos) << c.arguments << "\n" << Stderr();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("never.leq")));
}

// A webhook without a profile still hears of the station's health: a spell of a log file that
// cannot be written opens, and its end closes, an alarm of its own.
TEST_F(MonitorAlarmsTest, HealthAlarmsReachTheWebhookWithoutAProfile)
{
    Receiver receiver(0, kSecret, dir.File("received"));
    ASSERT_GT(receiver.Port(), 0);
    AlarmOptions options;
    options.webhook.url = "http://127.0.0.1:" + std::to_string(receiver.Port()) + "/";
    options.secretFile = dir.File("secret");
    options.queueFolder = dir.File("queue");
    std::string error;
    // The options are completed first, because the alarm object is built from the result; the log
    // path is passed in although no log is written.
    ASSERT_TRUE(CompleteAlarmOptions(options, dir.File("run.leq"), error)) << error;
    std::ostringstream err;
    cli::CMonitorAlarms alarms(options, nullptr, err);
    ASSERT_TRUE(alarms.Start(error)) << error;
    // Failure and recovery are one spell and give an opened and a closed alert. The silent device
    // is a separate alarm that stays open, which makes three lines in all, checked below in the
    // order of these calls.
    alarms.OnHealthAlert(HealthAlert::LogWriteFailed, {});
    alarms.OnHealthAlert(HealthAlert::LogWriteRecovered, {});
    alarms.OnHealthAlert(HealthAlert::DeviceNotAnswering, {});
    const std::vector<std::string> lines = AwaitLines(dir.File("received"), 3, 10);
    alarms.Finish();
    ASSERT_EQ(lines.size(), 3u) << err.str();
    EXPECT_NE(lines[0].find("\"health\": \"log file\", \"event\": \"opened\""), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\"health\": \"log file\", \"event\": \"closed\""), std::string::npos)
        << lines[1];
    EXPECT_NE(lines[2].find("\"health\": \"device\", \"event\": \"opened\""), std::string::npos)
        << lines[2];
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("\"signed\": true"), std::string::npos) << line;
    }
}

// A real run with a mail server that refuses every mail and a disk that, by the threshold,
// never lasts long enough: both health alarms are told on stderr and reach the webhook once.
TEST_F(MonitorAlarmsTest, FailingMailsAndAFillingDiskAreHealthAlarmsOfARealRun)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "concert"}));
    // This peer accepts connections but rejects the mail data, so every attempt to send counts as
    // a failure.
    StuckSmtpPeer refusing(StuckSmtpPeer::Fault::RejectData);
    ASSERT_TRUE(refusing.Listening());
    Receiver receiver(0, kSecret, dir.File("received"));
    ASSERT_GT(receiver.Port(), 0);
    const int status = Cli(
        Monitor(sim, dir.File("run.leq")) + " --smtp 127.0.0.1:" + std::to_string(refusing.Port()) +
        " --mail-to a@example.org --mail-from b@example.org --mail-on-finish"
        " --alarm-mail-failures 2 --alarm-disk-hours 1000000000 --webhook http://127.0.0.1:" +
        std::to_string(receiver.Port()) + "/ --webhook-secret-file '" + dir.File("secret") +
        "' --alert-queue '" + dir.File("queue") + "'");
    ASSERT_EQ(status, 0) << Stderr();
    const std::string err = Stderr();
    // Counts how often a text occurs, so that a message told twice is noticed where a plain find
    // would pass. The search resumes one character after each hit.
    const auto count = [&err](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = err.find(text); at != std::string::npos;
             at = err.find(text, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("quorvant-cli: health alarm opened: e-mail: E-mails fail: 2 attempt(s) in a "
                    "row did not go through (last: "),
              1u)
        << err;
    EXPECT_EQ(count("quorvant-cli: health alarm opened: disk: The disk of the log is filling up"),
              1u)
        << err;
    // Three lines are awaited although two are checked: the profile's LAeq rule is broken by the
    // concert as well and sends its own alert.
    const std::vector<std::string> lines = AwaitLines(dir.File("received"), 3, 10);
    std::size_t mail = 0;
    std::size_t disk = 0;
    for (const std::string& line : lines) {
        // The comparison adds 1 for a matching line and 0 for another, so the sums below prove one
        // alert of each kind.
        mail += line.find("\"health\": \"e-mail\", \"event\": \"opened\"") != std::string::npos;
        disk += line.find("\"health\": \"disk\", \"event\": \"opened\"") != std::string::npos;
    }
    EXPECT_EQ(mail, 1u);
    EXPECT_EQ(disk, 1u);
}

// A wall clock set an hour forward between two looks: one alarm that names the time the clock
// should have shown and the time it showed; the looks after it are quiet again.
TEST_F(MonitorAlarmsTest, AClockSetForwardIsOneAlarmWithBothTimes)
{
    Receiver receiver(0, kSecret, dir.File("received"));
    ASSERT_GT(receiver.Port(), 0);
    AlarmOptions options;
    options.webhook.url = "http://127.0.0.1:" + std::to_string(receiver.Port()) + "/";
    options.secretFile = dir.File("secret");
    options.queueFolder = dir.File("queue");
    std::string error;
    ASSERT_TRUE(CompleteAlarmOptions(options, dir.File("run.leq"), error)) << error;
    std::ostringstream err;
    cli::CMonitorAlarms alarms(options, nullptr, err);
    // 2026-12-19 20:00:00 UTC, then an hour later on the wall than on the steady clock.
    const double wall[] = {1797710400.0, 1797710401.0, 1797714002.0, 1797714003.0};
    // Each reading uses up one entry of the array, one for each of the four ticks; a further look
    // needs a further entry. The steady clock advances 1 s per look. At the third look the wall
    // should show 1797710402 but shows 1797714002, a jump of 3600 s, and the fourth is again just
    // 1 s on.
    std::size_t look = 0;
    alarms.SetClockSource([&] {
        const double steady = 500.0 + static_cast<double>(look);
        return cli::CMonitorAlarms::ClockReading{wall[look++], steady};
    });
    ASSERT_TRUE(alarms.Start(error)) << error;
    for (int i = 0; i < 4; ++i) {
        alarms.Tick();
    }
    const std::vector<std::string> lines = AwaitLines(dir.File("received"), 1, 10);
    alarms.Finish();
    ASSERT_EQ(lines.size(), 1u) << err.str();
    EXPECT_NE(lines[0].find("\"health\": \"clock\", \"event\": \"occurred\", \"time\": "
                            "\"2026-12-19T21:00:02Z\""),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("\"expected_time\": \"2026-12-19T20:00:02Z\""), std::string::npos)
        << lines[0];
    EXPECT_NE(err.str().find("health alarm occurred: clock: The clock jumped forward by 3600 s"),
              std::string::npos)
        << err.str();
}

// The steps scenario climbs 10 dB every 10 s: the first step up sets a 60-s window of quieter
// records on course for a limit between the two, which is told before the alarm opens.
TEST_F(MonitorAlarmsTest, AWindowOnCourseForItsLimitIsToldBeforeItsAlarm)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "steps"}));
    std::ofstream(dir.File("steps.json"))
        << "{\"name\": \"steps\", \"rules\": [{\"name\": \"LAeq 60 s\", \"metric\": \"LAeq\", "
           "\"window\": {\"kind\": \"sliding\", \"seconds\": 60}, \"limit\": 50}]}\n";
    // Sixteen seconds reach past the first step at about 10 s and leave a few louder records after
    // it. The 60-second window never fills in that time, so both messages come from a window still
    // filling.
    ASSERT_EQ(Cli("monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" +
                  dir.File("steps.leq") + "' --interval 1 --duration 16 --quiet --profile '" +
                  dir.File("steps.json") + "'"),
              0)
        << Stderr();
    const std::string err = Stderr();
    const std::size_t projection =
        err.find("quorvant-cli: projection: LAeq 60 s reaches its limit of 50 dB in ");
    const std::size_t alarm = err.find("quorvant-cli: alarm opened: LAeq 60 s ");
    // Both texts must be found before their positions are compared: npos is the largest value, so
    // a missing alarm would otherwise pass as the later one.
    ASSERT_NE(projection, std::string::npos) << err;
    ASSERT_NE(alarm, std::string::npos) << err;
    EXPECT_LT(projection, alarm) << err;
    // The search starts at the projection, so the level it names has to follow it.
    EXPECT_NE(err.find(" at the current ", projection), std::string::npos) << err;
}

}  // namespace
}  // namespace quorvant::test
