// quorvant-cli monitor --smtp and quorvant-cli mail-test, run as the real executable against the
// simulator and a real SMTP server on loopback.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "SimProcess.h"
#include "SmtpSink.h"

namespace quorvant::test {
namespace {

// Outcome of one run of the executable. The status stays -1 when the run ended without a normal
// exit, so it can't be taken for one of the statuses the tests expect, such as 0, 1, 5 or 6.
struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that can't be opened gives an empty string, not an error, so a missing capture shows up
// as a failed text search in the test.
std::string ReadText(const QString& path)
{
    std::ifstream in(path.toStdString());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture for each test, so each gets its own folder, and QTemporaryDir
// removes it with the fixture. Cli() puts its captures in the same folder as the files a test
// makes through Path(), so out.txt and err.txt are taken names.
class MailCommand : public testing::Test {
protected:
    // Runs quorvant-cli with `arguments`; `password` goes into the environment, never the line.
    CommandResult Cli(const std::string& arguments, const std::string& password = {}) const
    {
        // The names are fixed, so a second run in the same test overwrites the first one's output.
        // That is why the texts are read into the result before returning.
        const QString out = folder.filePath(QStringLiteral("out.txt"));
        const QString err = folder.filePath(QStringLiteral("err.txt"));
        // Without a password the variable is removed, not just left alone: one set in the shell
        // that started the tests would otherwise reach the executable. The password stands between
        // single quotes, so it must not contain one.
        const std::string environment = password.empty()
                                            ? "env -u QUORVANT_SMTP_PASSWORD "
                                            : "env QUORVANT_SMTP_PASSWORD='" + password + "' ";
        // The arguments go to the shell as they are. Callers must quote paths, and values with
        // shell characters in them, themselves.
        const std::string command = environment + QUORVANT_CLI_PATH + " " + arguments + " > '" +
                                    out.toStdString() + "' 2> '" + err.toStdString() + "'";
        // std::system returns a wait status, not the exit status: on Linux an exit with 6 comes
        // back as 1536 (6 * 256), which WEXITSTATUS turns into 6 again.
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
    }

    // The name is read as Latin-1, so only ASCII names come out as written. The alarm test builds
    // the path of its "Mätning.leq" from a QStringLiteral for that reason.
    std::string Path(const char* name) const
    {
        return folder.filePath(QString::fromLatin1(name)).toStdString();
    }

    QTemporaryDir folder;
};

TEST_F(MailCommand, MonitorMailsTheFinishedLogAndPrintsTheCounters)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start());
    SmtpSink sink;
    // The login the server accepts. It must match --smtp-user and the password given to Cli()
    // below.
    ASSERT_TRUE(sink.Start(SmtpSink::StartTls("logger:pw")));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the executable runs. It has no final line feed, yet the body must show an empty line after
    // it.
    std::ofstream(Path("message.txt")) << "Daily status\nof the site";
    // Cli() returns when the monitor has exited, so the log is complete when it is compared below.
    // The recipients are quoted because the shell would end the command at their semicolon.
    const CommandResult run =
        Cli("monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" +
                Path("run.leq") +
                "' --interval 1 --duration 3 --quiet --guideline sp-info "
                "--event Konsert --place Lund --smtp 127.0.0.1:" +
                std::to_string(sink.Port()) +
                " --mail-to 'ann@example.com;bob@example.com' --mail-from logger@site.example "
                "--mail-subject 'Log done' --mail-message-file '" +
                Path("message.txt") +
                "' --mail-on-finish --smtp-user logger --smtp-tls starttls --smtp-ca-file '" +
                ThrowawayCertificate().certFile + "'",
            "pw");
    EXPECT_EQ(run.status, 0) << run.err;
    // The counter is per mail, not per recipient: one mail to ann and bob counts as 1.
    EXPECT_NE(run.out.find("Email Sent: 1 Fail: 0"), std::string::npos) << run.out << run.err;
    const auto mails = sink.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    const QJsonObject mail = mails[0];
    EXPECT_TRUE(mail[QStringLiteral("authenticated")].toBool());
    EXPECT_TRUE(mail[QStringLiteral("tls")].toBool());
    const QString body = mail[QStringLiteral("body")].toString().replace(QStringLiteral("\r\n"),
                                                                         QStringLiteral("\n"));
    // The labels are Swedish because of --guideline sp-info; the text from the message file comes
    // before them.
    EXPECT_TRUE(body.startsWith(QStringLiteral("Daily status\nof the site\n\nSkickat:")))
        << body.toStdString();
    EXPECT_TRUE(body.endsWith(QStringLiteral("Arrangemang: Konsert\nPlats/Ort:   Lund\n")));
    const QJsonArray attachments = mail[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    QFile log(QString::fromStdString(Path("run.leq")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The server reports the attachment as hex, so the comparison covers each byte of the log.
    EXPECT_EQ(
        QByteArray::fromHex(attachments[0].toObject()[QStringLiteral("hex")].toString().toLatin1()),
        log.readAll());
    // Just the file name: the folder on the sender's machine must not appear in the mail.
    EXPECT_EQ(attachments[0].toObject()[QStringLiteral("filename")].toString(),
              QStringLiteral("run.leq"));
}

TEST_F(MailCommand, MailTestExitStatuses)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start(SmtpSink::StartTls("logger:pw")));
    const std::string server = "--smtp 127.0.0.1:" + std::to_string(sink.Port()) +
                               " --smtp-ca-file '" + ThrowawayCertificate().certFile + "'";
    struct Case {
        std::string arguments;
        std::string password;
        int status;
        const char* says;
    };
    // The expected statuses are 0 for success, 5 for no connection, 6 for a refused login and 1
    // for options that can't be used. All but the dead port share one server, so the cases differ
    // in the login and TLS options alone.
    const Case cases[] = {
        {server, "", 0, "connected"},
        {server + " --smtp-user logger", "pw", 0, "connected and authenticated"},
        {server + " --smtp-user logger", "wrong", 6, "authentication failed"},
        {"--smtp 127.0.0.1:" + std::to_string(FreeTcpPort()), "", 5, "failed to connect"},
        {server + " --smtp-user logger", "", 1, "QUORVANT_SMTP_PASSWORD"},
        {server + " --smtp-user logger --smtp-tls none", "pw", 1, "in clear"},
        {server + " --smtp-tls sometimes", "", 1, "invalid value"},
    };
    for (const Case& c : cases) {
        const CommandResult result = Cli("mail-test " + c.arguments, c.password);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        // Both outputs are searched together, so the table need not say which of them carries the
        // text.
        EXPECT_NE((result.out + result.err).find(c.says), std::string::npos)
            << c.arguments << "\n"
            << result.out << result.err;
        // An empty string is found in any text, so the search makes sense only for a case with a
        // password.
        if (!c.password.empty()) {
            EXPECT_EQ(result.err.find(c.password), std::string::npos) << "the password leaked";
        }
        // A failed connection or login must be told in exactly one line, counted by its line feed.
        if (c.status == 5 || c.status == 6) {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        }
    }
}

// A password is sent as it was typed, in UTF-8, whatever its letters.
TEST_F(MailCommand, NonAsciiPasswordsAuthenticate)
{
    // Mixes letters of one, two and three bytes in UTF-8: ö takes two bytes, each of the Chinese
    // characters three.
    const std::string password = "l\u00f6senord-\u5bc6\u7801";
    SmtpSink sink;
    ASSERT_TRUE(sink.Start(SmtpSink::StartTls("logger:" + password)));
    const CommandResult result =
        Cli("mail-test --smtp 127.0.0.1:" + std::to_string(sink.Port()) + " --smtp-ca-file '" +
                ThrowawayCertificate().certFile + "' --smtp-user logger",
            password);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("connected and authenticated"), std::string::npos) << result.out;
}

// A CA file that is a FIFO would hold the mail sender for ever; it is refused with the reason.
TEST_F(MailCommand, ACaFileThatIsNotARegularFileIsRefusedNotWaitedOn)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start(SmtpSink::StartTls()));
    const std::string fifo = Path("ca.pem");
    // Opening a FIFO for reading blocks until someone opens it for writing, and nobody does here.
    // If the check were lost, Cli() would hang instead of an expectation failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const CommandResult result = Cli("mail-test --smtp 127.0.0.1:" + std::to_string(sink.Port()) +
                                     " --smtp-ca-file '" + fifo + "'");
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("is not a regular file"), std::string::npos) << result.err;
}

TEST_F(MailCommand, MonitorRefusesIncompleteMailOptions)
{
    // No simulator or mail server is started: the refusal has to come from the options alone.
    const std::string base = "monitor --device 127.0.0.1:1 --out '" + Path("x.leq") + "' ";
    // Each case breaks one rule: no recipient, no server, an address whose domain has no dot, an
    // interval of zero, and two ways of timing the mail at once.
    const std::pair<std::string, const char*> cases[] = {
        {"--smtp smtp.example.com --mail-from a@b.cd", "--mail-to and --mail-from are required"},
        {"--mail-to a@b.cd --mail-from a@b.cd", "--smtp is required"},
        {"--smtp smtp.example.com --mail-to a@b --mail-from a@b.cd", "invalid value"},
        {"--smtp smtp.example.com --mail-to a@b.cd --mail-from a@b.cd --mail-every 00:00",
         "invalid value"},
        {"--smtp smtp.example.com --mail-to a@b.cd --mail-from a@b.cd --mail-every 1:00 "
         "--mail-on-finish",
         "exclude each other"},
    };
    for (const auto& [arguments, says] : cases) {
        const CommandResult result = Cli(base + arguments);
        EXPECT_EQ(result.status, 1) << arguments;
        EXPECT_NE(result.err.find(says), std::string::npos) << arguments << "\n" << result.err;
    }
}

}  // namespace
}  // namespace quorvant::test

namespace quorvant::test {
namespace {

// With a limit profile, each alarm change is mailed to the status mail's recipients, in Swedish
// for an SP-INFO log, beside the log's own status mail; authenticated over STARTTLS as that one.
TEST_F(MailCommand, MonitorMailsAlarmsToTheStatusRecipients)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "concert"}));
    SmtpSink sink;
    ASSERT_TRUE(sink.Start(SmtpSink::StartTls("logger:pw")));
    // The rule's name and its limit come back in the subject checked below: "LAeq 5 s" after
    // "Larm: " and 60 at the end.
    std::ofstream(Path("profile.json"))
        << "{\"name\": \"Låg\", \"rules\": [{\"name\": \"LAeq 5 s\", \"metric\": \"LAeq\",\n"
           " \"window\": {\"kind\": \"sliding\", \"seconds\": 5}, \"limit\": 60}]}\n";
    const std::string log = folder.filePath(QStringLiteral("Mätning.leq")).toStdString();
    const CommandResult run =
        Cli("monitor --device " + sim.Peer() + " --community " + kTestCommunity + " --out '" + log +
                "' --interval 1 --duration 4 --quiet --guideline sp-info --profile '" +
                Path("profile.json") + "' --smtp 127.0.0.1:" + std::to_string(sink.Port()) +
                " --mail-to ann@example.com --mail-from logger@site.example --mail-on-finish "
                "--smtp-user logger --smtp-tls starttls --smtp-ca-file '" +
                ThrowawayCertificate().certFile + "'",
            "pw");
    EXPECT_EQ(run.status, 0) << run.err;
    // One status mail from --mail-on-finish and one alarm mail. Their order is not assumed.
    const auto mails = sink.WaitForMails(2);
    ASSERT_EQ(mails.size(), 2u) << run.err;
    // The status mail carries the log, so the mail without attachments is the alarm.
    const auto alarm = std::find_if(mails.begin(), mails.end(), [](const QJsonObject& mail) {
        return mail[QStringLiteral("attachments")].toArray().isEmpty();
    });
    ASSERT_NE(alarm, mails.end());
    EXPECT_TRUE((*alarm)[QStringLiteral("authenticated")].toBool());
    const QString subject =
        (*alarm)[QStringLiteral("headers")].toObject()[QStringLiteral("Subject")].toString();
    // Only the two ends of the subject are checked, as the level between them is measured during
    // the run.
    EXPECT_TRUE(subject.startsWith(QStringLiteral("Larm: LAeq 5 s "))) << subject.toStdString();
    EXPECT_TRUE(subject.endsWith(QStringLiteral(" dB över gränsen 60 dB")))
        << subject.toStdString();
    const QString body = (*alarm)[QStringLiteral("body")].toString();
    EXPECT_TRUE(body.contains(QStringLiteral("Logg: Mätning.leq"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Högsta värde sedan larmet: "))) << body.toStdString();
    EXPECT_EQ((*alarm)[QStringLiteral("headers")].toObject()[QStringLiteral("To")].toString(),
              QStringLiteral("ann@example.com"));
}

}  // namespace
}  // namespace quorvant::test
