// The notifier and the SMTP client against a real SMTP server (aiosmtpd) on loopback.
#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "SimProcess.h"
#include "SmtpSink.h"
#include "core/FixedText.h"
#include "leq/LogInfoRecord.h"
#include "mail/CEmailNotifier.h"
#include "mail/SmtpServerTest.h"

namespace quorvant::test {
namespace {

// Given to each notifier as its retry option, so that repeated attempts fit into a test. The test
// with the unreadable log derives its waiting time from it, so the two change together.
constexpr unsigned long kQuickRetryMs = 200;

// Every byte value, CR LF and a long run: what a .leq file may hold.
std::string LogBytes()
{
    std::string bytes;
    // 40 rounds of 256 + 5 bytes make 10440 bytes, far more than one line of base64 holds.
    for (int round = 0; round < 40; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes += static_cast<char>(value);
        }
        // A dot alone on a line ends the message in SMTP. Sent unencoded and unescaped, the log
        // would be cut off here.
        bytes += "\r\n.\r\n";
    }
    return bytes;
}

// A notifier with its settings and a log file to attach, sending to `port`.
class Notifier {
public:
    // Fills in settings that work against a plain server on loopback. Tests then change `record`,
    // `transport` or `logPath` before Mail(), which hands them to the notifier.
    explicit Notifier(std::uint16_t port) : notifier(CEmailNotifier::Options{kQuickRetryMs})
    {
        // The defaults come first, since they set the whole record and would undo the fields set
        // below.
        record = MakeDefaultEmailRecord();
        record.notificationsEnabled = 1;
        SetFixedText(record.smtpServer, "127.0.0.1");
        record.smtpPort = port;
        // Two recipients in one field: the first is expected in To, the second in Cc.
        SetFixedText(record.to, "ann@example.com; bob@example.com");
        SetFixedText(record.from, "logger@site.example");
        SetFixedText(record.subject, "Status");
        SetFixedText(record.message, "All well.");
        logPath = folder.filePath(QStringLiteral("Run 1.leq")).toStdString();
        std::ofstream(logPath, std::ios::binary) << LogBytes();
        // The listener keeps `this`, so a Notifier must stay where it was built. Only the latest
        // reason is kept; a retry that fails replaces it.
        notifier.SetFailureListener([this](const std::string& reason) { lastFailure = reason; });
    }

    // Applies the settings, starts the sender and mails the log.
    void Mail(const MailLogFacts& facts = {kGuidelineGeneric, "Fair", "Park"})
    {
        // Done at each call, so changes made between two mails count from the next one.
        notifier.SetSettings(record, transport);
        // The lambda holds its own copy of the facts: the parameter may refer to a temporary that
        // is gone when the sender asks for them.
        notifier.SetLogFactsSource([facts] { return facts; });
        // A test may call Mail() several times; the sender is started just once, and a failed
        // start is tried again at the next call.
        if (!started) {
            started = notifier.StartSender();
        }
        // Prepared before Wake(), so that the woken sender finds the mail there.
        notifier.PrepareMail(logPath);
        notifier.Wake();
    }

    // Changes the record only, so it has to be called before Mail() to have an effect.
    void Authenticate(const char* user, const char* password)
    {
        record.authenticationRequired = 1;
        SetFixedText(record.userName, user);
        SetFixedText(record.password, password);
    }

    // Once the mail went through (or after a while): a failing mail is retried without end.
    CEmailNotifier::Counters SettledCounters()
    {
        // The wait may run out with the mail still unsent, so callers check the counters they get
        // back.
        notifier.WaitUntilIdle(10000);
        return notifier.CurrentCounters();
    }

    // Once `count` attempts have failed (or after a while).
    CEmailNotifier::Counters CountersAfterFailures(std::uint32_t count)
    {
        // A steady clock, so that setting the system time can't stretch or cut the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (notifier.CurrentCounters().failed < count &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Read anew after the loop. Retries go on meanwhile, so the number may be above `count`;
        // callers compare with "at least".
        return notifier.CurrentCounters();
    }

    QTemporaryDir folder;
    EmailRecord record{};
    MailTransportSettings transport;
    std::string logPath;
    std::string lastFailure;
    // Declared after `folder` and `lastFailure`, and so destroyed before them: the failure
    // listener writes to the one, and the logs to attach lie in the other.
    CEmailNotifier notifier;
    bool started = false;
};

// The mail's text with its CR LF line ends as plain line feeds.
QString BodyOf(const QJsonObject& mail)
{
    // toString() returns a copy, so the replacement leaves the mail itself as it was received.
    return mail[QStringLiteral("body")].toString().replace(QStringLiteral("\r\n"),
                                                           QStringLiteral("\n"));
}

// The one mail the server should have by now; empty when it has none or more.
QJsonObject OnlyMail(const SmtpSink& sink)
{
    const auto mails = sink.WaitForMails(1);
    // Records the failure but goes on. The empty object then makes a lookup such as "tls" read as
    // false, where mails[0] on an empty list would be out of range.
    EXPECT_EQ(mails.size(), 1u);
    return mails.size() == 1 ? mails[0] : QJsonObject();
}

// A missing field or one that is no array gives an empty list, so a check of its size or content
// fails instead of crashing.
QStringList Strings(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        list.append(item.toString());
    }
    return list;
}

TEST(MailDelivery, FinishedLogArrivesAttachedWithTheStatusLines)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start());
    Notifier rig(sink.Port());
    rig.Mail();
    // Waits for the sender to finish first; the failure reason is printed if the mail did not go
    // through.
    EXPECT_EQ(rig.SettledCounters().sent, 1u) << rig.lastFailure;
    const auto mails = sink.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    const QJsonObject mail = mails[0];
    const QJsonObject headers = mail[QStringLiteral("headers")].toObject();
    EXPECT_EQ(headers[QStringLiteral("To")].toString(), QStringLiteral("ann@example.com"));
    EXPECT_EQ(headers[QStringLiteral("Cc")].toString(), QStringLiteral("bob@example.com"));
    EXPECT_EQ(headers[QStringLiteral("Reply-To")].toString(),
              QStringLiteral("logger@site.example"));
    EXPECT_EQ(headers[QStringLiteral("Subject")].toString(), QStringLiteral("Status"));
    EXPECT_TRUE(headers.contains(QStringLiteral("Date")));
    EXPECT_TRUE(headers[QStringLiteral("Message-ID")].toString().endsWith(
        QStringLiteral("@site.example>")));
    EXPECT_TRUE(
        headers[QStringLiteral("X-Mailer")].toString().startsWith(QStringLiteral("Quorvant ")));
    // The envelope names both recipients alike; To and Cc are a matter of the headers only.
    EXPECT_EQ(Strings(mail[QStringLiteral("rcpt_tos")]),
              (QStringList{QStringLiteral("ann@example.com"), QStringLiteral("bob@example.com")}));
    EXPECT_EQ(mail[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/mixed"));
    EXPECT_EQ(mail[QStringLiteral("defects")].toInt(), 0);

    const QString body = BodyOf(mail);
    EXPECT_TRUE(body.startsWith(QStringLiteral("All well.\n\nSent:  "))) << body.toStdString();
    // The event and place come from the default facts of Mail(), and nothing may follow them.
    EXPECT_TRUE(body.endsWith(QStringLiteral("\nEvent: Fair\nPlace: Park\n")))
        << body.toStdString();

    const QJsonArray attachments = mail[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QJsonObject file = attachments[0].toObject();
    EXPECT_EQ(file[QStringLiteral("filename")].toString(), QStringLiteral("Run 1.leq"));
    EXPECT_EQ(file[QStringLiteral("encoding")].toString(), QStringLiteral("base64"));
    // Proves that bytes above 127, line ends and the lone dots survived the transfer.
    EXPECT_EQ(QByteArray::fromHex(file[QStringLiteral("hex")].toString().toLatin1()),
              QByteArray::fromStdString(LogBytes()));
}

// Log names are UTF-8; the attachment keeps the name in a form the reader decodes back.
TEST(MailDelivery, LogsInNonAsciiFoldersArriveUnderTheirOwnNames)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start());
    Notifier rig(sink.Port());
    // Besides letters outside ASCII, the names hold spaces, quotes and parentheses, which have a
    // meaning of their own in a mail header.
    const struct {
        const char* folder;
        const char* file;
    } cases[] = {
        {"M\u00e4tning", "Run - Hall \u00e4.leq"},
        {"Stra\u00dfe", "Gro\u00df \"1\".leq"},
        {"\u6e2c\u5b9a", "\u4f1a\u5834(1).leq"},
    };
    // The notifier's counters and the server's list both grow over the cases, so the third case
    // expects three sent mails, not one.
    std::size_t mailed = 0;
    for (const auto& c : cases) {
        // Names the case in a failure message, since the lines below are the same for all three.
        SCOPED_TRACE(c.file);
        const QString folder = rig.folder.filePath(QString::fromUtf8(c.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        rig.logPath = (folder + QLatin1Char('/') + QString::fromUtf8(c.file)).toStdString();
        std::ofstream(rig.logPath, std::ios::binary) << LogBytes();
        // The same notifier sends each mail, so this also covers a new log path given to a running
        // sender.
        rig.Mail();
        EXPECT_EQ(rig.SettledCounters().sent, ++mailed) << rig.lastFailure;
        EXPECT_EQ(rig.notifier.CurrentCounters().failed, 0u) << rig.lastFailure;
        const auto mails = sink.WaitForMails(mailed);
        ASSERT_EQ(mails.size(), mailed);
        // The mail of this case is the last one in the list; the earlier ones were checked in
        // their own rounds.
        const QJsonObject& mail = mails.back();
        EXPECT_EQ(mail[QStringLiteral("defects")].toInt(), 0);
        const QJsonArray attachments = mail[QStringLiteral("attachments")].toArray();
        ASSERT_EQ(attachments.size(), 1);
        const QJsonObject file = attachments[0].toObject();
        EXPECT_EQ(file[QStringLiteral("filename")].toString(), QString::fromUtf8(c.file));
        EXPECT_EQ(QByteArray::fromHex(file[QStringLiteral("hex")].toString().toLatin1()),
                  QByteArray::fromStdString(LogBytes()));
    }
}

TEST(MailDelivery, SpInfoLogsGetTheSwedishLinesAndNoAttachmentWhenNotWanted)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start());
    Notifier rig(sink.Port());
    rig.record.attachLogFile = 0;
    // One recipient only, so that no Cc header is expected below.
    SetFixedText(rig.record.to, "ann@example.com");
    SetFixedText(rig.record.replyTo, "office@site.example");
    // The place is given as Latin-1, where ö is the single byte F6, and must arrive in the body as
    // U+00F6. Passing it on as UTF-8 would garble it.
    rig.Mail({kGuidelineSpInfo, "Konsert", "G\xF6teborg"});
    const auto mails = sink.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u) << rig.lastFailure;
    const QString body = BodyOf(mails[0]);
    // Stops after the first two digits of the year, as the time of sending is not known in
    // advance.
    EXPECT_TRUE(body.contains(QStringLiteral("\nSkickat:     20"))) << body.toStdString();
    EXPECT_TRUE(
        body.endsWith(QStringLiteral("\nArrangemang: Konsert\nPlats/Ort:   G\u00F6teborg\n")))
        << body.toStdString();
    const QJsonObject headers = mails[0][QStringLiteral("headers")].toObject();
    EXPECT_FALSE(headers.contains(QStringLiteral("Cc")));
    EXPECT_EQ(headers[QStringLiteral("Reply-To")].toString(),
              QStringLiteral("office@site.example"));
    EXPECT_TRUE(mails[0][QStringLiteral("attachments")].toArray().isEmpty());
}

TEST(MailDelivery, HeaderInjectionReachesNobody)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start());
    Notifier rig(sink.Port());
    // The line breaks try to end the Subject header, add a hidden recipient and, after an empty
    // line, start a body of their own.
    SetFixedText(rig.record.subject, "Status\r\nBcc: eve@evil.example\r\n\r\nforged body");
    // The same attempt with a line feed alone, so that handling only CR LF pairs would not be
    // enough.
    SetFixedText(rig.record.replyTo, "x@y.example\nX-Injected: yes");
    rig.Mail();
    // The mail must still go out: the line breaks are made harmless, not the whole mail refused.
    EXPECT_EQ(rig.SettledCounters().sent, 1u) << rig.lastFailure;
    const auto mails = sink.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    const QStringList names = Strings(mails[0][QStringLiteral("header_names")]);
    EXPECT_FALSE(names.contains(QStringLiteral("Bcc")));
    EXPECT_FALSE(names.contains(QStringLiteral("X-Injected")));
    // Still ann and bob alone; the address in the forged Bcc must not have reached the envelope.
    EXPECT_EQ(Strings(mails[0][QStringLiteral("rcpt_tos")]).size(), 2);
    EXPECT_FALSE(BodyOf(mails[0]).contains(QStringLiteral("forged")));

    // A recipient with a line break in it becomes one address the server refuses.
    Notifier to(sink.Port());
    SetFixedText(to.record.to, "ann@example.com\r\nBcc: eve@evil.example");
    to.Mail();
    EXPECT_GE(to.CountersAfterFailures(1).failed, 1u);
    // Stopped before counting, as the failing mail would otherwise be tried again. The one mail
    // left on the server is that of the first notifier.
    to.notifier.StopSender();
    EXPECT_EQ(sink.Mails().size(), 1u);
}

TEST(MailDelivery, StartTlsWithTheCompanyCaAndRefusalOfAnUntrustedServer)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start(SmtpSink::StartTls()));
    // No CA file is set here, so nothing vouches for the server's certificate and the mail must
    // not be sent.
    Notifier untrusted(sink.Port());
    untrusted.Authenticate("logger", "secret");
    untrusted.Mail();
    EXPECT_GE(untrusted.CountersAfterFailures(1).failed, 1u);
    // Ends the retries, so that they can't mix with the mail of the second notifier at the same
    // server.
    untrusted.notifier.StopSender();
    EXPECT_TRUE(sink.Mails().empty());

    Notifier trusted(sink.Port());
    // The CA file is what lets this mail through; the port and the TLS mode are the same as
    // before.
    trusted.transport.caFile = ThrowawayCertificate().certFile;
    trusted.Mail();
    EXPECT_EQ(trusted.SettledCounters().sent, 1u) << trusted.lastFailure;
    EXPECT_TRUE(OnlyMail(sink)[QStringLiteral("tls")].toBool());
}

TEST(MailDelivery, ImplicitTls)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start(SmtpSink::ImplicitTls()));
    Notifier rig(sink.Port());
    // Must match the server: with implicit TLS the handshake opens the connection, whereas
    // STARTTLS begins in clear and switches later.
    rig.transport.tlsMode = SmtpTlsMode::Implicit;
    rig.transport.caFile = ThrowawayCertificate().certFile;
    rig.Mail();
    EXPECT_EQ(rig.SettledCounters().sent, 1u) << rig.lastFailure;
    EXPECT_TRUE(OnlyMail(sink)[QStringLiteral("tls")].toBool());
}

TEST(MailDelivery, AuthLoginAcceptedAndRejected)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start(SmtpSink::StartTls("logger:R1ght pw")));
    Notifier wrong(sink.Port());
    wrong.transport.caFile = ThrowawayCertificate().certFile;
    // The password is a word that the server's expected answer does not contain, so finding it in
    // the reason below can only mean a leak.
    wrong.Authenticate("logger", "wrong");
    wrong.Mail();
    EXPECT_GE(wrong.CountersAfterFailures(1).failed, 1u);
    EXPECT_EQ(wrong.notifier.CurrentCounters().sent, 0u);
    // No further attempt can replace the reason once the sender has stopped.
    wrong.notifier.StopSender();
    EXPECT_EQ(wrong.lastFailure.find("wrong"), std::string::npos) << "the password leaked";
    // The server's own words have to reach the user, with the status code 535 for a refused login.
    EXPECT_NE(wrong.lastFailure.find("the server answered: 535 5.7.8 Authentication credentials "
                                     "invalid"),
              std::string::npos)
        << wrong.lastFailure;

    Notifier right(sink.Port());
    right.transport.caFile = ThrowawayCertificate().certFile;
    right.Authenticate("logger", "R1ght pw");
    right.Mail();
    EXPECT_EQ(right.SettledCounters().sent, 1u) << right.lastFailure;
    const auto mails = sink.WaitForMails(1);
    // Exactly one: the attempts with the wrong password left no mail behind.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0][QStringLiteral("authenticated")].toBool());
    EXPECT_TRUE(mails[0][QStringLiteral("tls")].toBool());
}

TEST(MailDelivery, CredentialsAreNeverSentInClearOrSilentlyDropped)
{
    SmtpSink plain;  // neither STARTTLS nor AUTH
    ASSERT_TRUE(plain.Start());
    Notifier rig(plain.Port());
    rig.Authenticate("logger", "secret");
    rig.Mail();  // TLS is required with credentials, and the server offers none
    EXPECT_GE(rig.CountersAfterFailures(1).failed, 1u);
    rig.notifier.StopSender();

    Notifier optedOut(plain.Port());
    // Takes over the credentials from the first notifier, so the dropped demand for TLS is the
    // only difference between the two.
    optedOut.record = rig.record;
    optedOut.transport.requireTls = false;
    optedOut.Mail();  // allowed in clear, but the server never asked for the credentials
    EXPECT_GE(optedOut.CountersAfterFailures(1).failed, 1u);
    optedOut.notifier.StopSender();
    // The reason must now be about the login, which shows that the attempt got past the TLS check.
    EXPECT_NE(optedOut.lastFailure.find("authentication"), std::string::npos)
        << optedOut.lastFailure;
    EXPECT_TRUE(plain.Mails().empty());
}

TEST(MailDelivery, DeadServerCountsFailuresUntilItStarts)
{
    // Nobody listens on this port yet; the server is started on it further down.
    Notifier rig(FreeTcpPort());
    std::vector<CEmailNotifier::Counters> shown;
    // The listener may run on the sender's thread while the test reads the list, so both sides
    // take this lock.
    std::mutex shownLock;
    rig.notifier.SetCountersListener([&](CEmailNotifier::Counters counters) {
        const std::lock_guard<std::mutex> lock(shownLock);
        shown.push_back(counters);
    });
    rig.Mail();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Mail() was called once, so a second failure can only come from the notifier's own retry.
    while (rig.notifier.CurrentCounters().failed < 2 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(rig.notifier.CurrentCounters().failed, 2u);  // tried again by itself
    SmtpSink sink;
    // Started on the port the notifier has been trying, so the waiting mail arrives without
    // another Mail().
    ASSERT_TRUE(sink.Start(SmtpSink::Options{}, static_cast<std::uint16_t>(rig.record.smtpPort)));
    EXPECT_EQ(sink.WaitForMails(1).size(), 1u);
    EXPECT_EQ(rig.SettledCounters().sent, 1u);
    {
        const std::lock_guard<std::mutex> lock(shownLock);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().sent, 1u);
        // The number of failures depends on how long the server took to start, so it is compared
        // with the counter, not with a fixed value.
        EXPECT_EQ(shown.back().failed, rig.notifier.CurrentCounters().failed);
    }
    rig.notifier.ResetCounters();
    // The counters are unsigned, so their sum is 0 only if both are.
    EXPECT_EQ(rig.notifier.CurrentCounters().sent + rig.notifier.CurrentCounters().failed, 0u);
}

TEST(MailDelivery, UnreadableLogIsTriedOnceMoreOnly)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start());
    Notifier rig(sink.Port());
    // This replaces the path of the log the constructor wrote; no file is created under the new
    // name.
    rig.logPath = rig.folder.filePath(QStringLiteral("gone.leq")).toStdString();
    rig.Mail();
    // 4 * 200 = 800 ms, long enough for a third attempt to show if there were one.
    std::this_thread::sleep_for(std::chrono::milliseconds(kQuickRetryMs * 4));
    // The first try and one more. An unreachable server is tried without end, but a log that can't
    // be read is given up.
    EXPECT_EQ(rig.SettledCounters().failed, 2u);
    EXPECT_TRUE(sink.Mails().empty());
}

TEST(MailDelivery, ServerTestTellsConnectionFromAuthentication)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.Start(SmtpSink::StartTls("logger:pw")));
    SmtpSink noAuth;
    ASSERT_TRUE(noAuth.Start());
    SmtpSink authInClear;  // AUTH LOGIN without STARTTLS
    ASSERT_TRUE(authInClear.Start(SmtpSink::Options{false, false, "logger:pw"}));
    // Builds a server on loopback with the CA file set, so that an untrusted certificate can't be
    // the cause of a failure. TLS is required unless a case turns it off.
    const auto server = [](std::uint16_t port, const char* user, const char* password,
                           bool requireTls = true) {
        SmtpServer s;
        s.host = "127.0.0.1";
        s.port = port;
        s.user = user;
        s.password = password;
        s.transport.caFile = ThrowawayCertificate().certFile;
        s.transport.requireTls = requireTls;
        return s;
    };
    struct Case {
        SmtpServer server;
        ServerTestResult expected;
        const char* reasonHolds;  // part of the reason the user is shown
    };
    // The cases pair up. The server with AUTH but no STARTTLS gives TlsNotOffered while TLS is
    // required and Connected once it is not. The one with neither goes from TlsNotOffered to
    // AuthenticationFailed.
    const Case cases[] = {
        {server(sink.Port(), "logger", "pw"), ServerTestResult::Connected, ""},
        {server(sink.Port(), "", ""), ServerTestResult::Connected, ""},
        {server(sink.Port(), "logger", "nope"), ServerTestResult::AuthenticationFailed,
         "the server answered: 535 5.7.8 Authentication credentials invalid"},
        // Encryption required and not offered: said so, not called a failed login.
        {server(noAuth.Port(), "logger", "pw"), ServerTestResult::TlsNotOffered,
         "The server does not offer STARTTLS; the password is not sent without encryption"},
        {server(authInClear.Port(), "logger", "pw"), ServerTestResult::TlsNotOffered,
         "The server does not offer STARTTLS; the password is not sent without encryption"},
        {server(noAuth.Port(), "logger", "pw", false), ServerTestResult::AuthenticationFailed,
         "did not offer authentication"},
        {server(authInClear.Port(), "logger", "pw", false), ServerTestResult::Connected, ""},
        {server(FreeTcpPort(), "", ""), ServerTestResult::NoConnection, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        // New for each case, so a reason left by the case before can't satisfy the checks below.
        std::string reason;
        EXPECT_EQ(TestSmtpServer(c.server, reason), c.expected)
            << c.server.port << " " << c.server.password << ": " << reason;
        // Holds in both directions: a success gives no reason, and a failure must give one.
        EXPECT_EQ(reason.empty(), c.expected == ServerTestResult::Connected) << reason;
        EXPECT_NE(reason.find(c.reasonHolds), std::string::npos) << reason;
    }
}

}  // namespace
}  // namespace quorvant::test
