// The SMTP client and the notifier against servers that stall, refuse or hang up: every exchange
// ends by its deadline, a closing program breaks a mail off at once and says which one it was,
// and quorvant-cli monitor ends promptly on SIGTERM whatever the server does.
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "SimProcess.h"
#include "StuckSmtpPeer.h"
#include "core/FixedText.h"
#include "mail/CEmailNotifier.h"
#include "mail/CSmtpConnection.h"

namespace quorvant::test {
namespace {

using Clock = std::chrono::steady_clock;
using Fault = StuckSmtpPeer::Fault;

// Measured on steady_clock, so a change of the system time during a test cannot distort the
// limits.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The 20000-byte attachment makes the mail longer than one 4096-byte read of the peer, so its
// content arrives there in several pieces.
MailMessage SmallMail()
{
    MailMessage mail;
    mail.envelopeFrom = "logger@site.example";
    mail.envelopeRecipients = {"ann@example.com"};
    mail.headers = {"Subject: Status"};
    mail.body = "All well.\r\n";
    mail.hasAttachment = true;
    mail.attachmentName = "run.leq";
    mail.attachmentBytes = std::string(20000, 'x');
    return mail;
}

SmtpServer PlainServer(std::uint16_t port)
{
    SmtpServer server;
    server.host = "127.0.0.1";
    server.port = port;
    return server;
}

// There is no default case, so compilers that check enum switches can point out a Fault added
// without a name.
const char* FaultName(Fault fault)
{
    switch (fault) {
        case Fault::NoBanner:
            return "no banner";
        case Fault::StallAfterData:
            return "stall after DATA";
        case Fault::RejectData:
            return "554 to DATA";
        case Fault::CloseMidData:
            return "close mid-DATA";
        case Fault::StallOnQuit:
            return "stall on QUIT";
    }
    return "";
}

TEST(StuckSmtpServer, EveryExchangeEndsByItsDeadline)
{
    SmtpDeadlines deadlines;
    // Shortened so that the stalling cases run into it quickly; the 4.5 s limit below leaves room
    // for a second wait at QUIT.
    deadlines.exchangeMs = 1500;
    // `delivered` is true for StallOnQuit because the peer has already answered 250 to the end of
    // the mail by the time it goes silent.
    struct Case {
        Fault fault;
        bool delivered;
    };
    const Case cases[] = {
        {Fault::NoBanner, false},     {Fault::StallAfterData, false}, {Fault::RejectData, false},
        {Fault::CloseMidData, false}, {Fault::StallOnQuit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FaultName(c.fault));
        // The fault is fixed when a peer is built, so each case gets a peer and a port of its own.
        StuckSmtpPeer peer(c.fault);
        ASSERT_TRUE(peer.Listening());
        const auto start = Clock::now();
        const SmtpOutcome outcome =
            CSmtpConnection(PlainServer(peer.Port()), {}, deadlines).Send(SmallMail());
        // The deadline, or a QUIT left unanswered after the mail was taken.
        EXPECT_LT(SecondsSince(start), 4.5);
        EXPECT_EQ(outcome.Ok(), c.delivered) << outcome.reason;
        if (!c.delivered) {
            EXPECT_FALSE(outcome.reason.empty());
        }
    }
}

TEST(StuckSmtpServer, ACancelBreaksOffAnExchangeAtOnce)
{
    for (const Fault fault : {Fault::NoBanner, Fault::StallAfterData, Fault::StallOnQuit}) {
        SCOPED_TRACE(FaultName(fault));
        StuckSmtpPeer peer(fault);
        SmtpCancel cancel;
        // Send blocks the test's own thread, so the cancel has to come from another one. The 300
        // ms give the exchange time to reach the point where the peer goes silent.
        std::thread canceller([&cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel.Cancel();
        });
        const auto start = Clock::now();
        const SmtpOutcome outcome =
            CSmtpConnection(PlainServer(peer.Port()), {}, {}, &cancel).Send(SmallMail());
        const double took = SecondsSince(start);
        // Joined while `cancel`, which the thread uses by reference, is still alive. Destroying a
        // std::thread that was not joined would end the whole program.
        canceller.join();
        EXPECT_LT(took, 1.5);
        // With StallOnQuit the mail may have been taken before the cancel arrives, so only the
        // time is checked there and not the kind of outcome.
        if (fault != Fault::StallOnQuit) {
            EXPECT_EQ(outcome.kind, SmtpOutcome::Kind::Aborted) << outcome.reason;
        }
    }
}

// Starts the sender and hands it the mail of `log` for `peer`.
bool MailTo(CEmailNotifier& notifier, const StuckSmtpPeer& peer, const std::string& log)
{
    EmailRecord record = MakeDefaultEmailRecord();
    record.notificationsEnabled = 1;
    SetFixedText(record.smtpServer, "127.0.0.1");
    record.smtpPort = peer.Port();
    SetFixedText(record.to, "ann@example.com");
    SetFixedText(record.from, "logger@site.example");
    // The settings are in place before the sender starts, and the mail is prepared before Wake, so
    // the sender finds both when it looks for work.
    notifier.SetSettings(record, {});
    if (!notifier.StartSender()) {
        return false;
    }
    notifier.PrepareMail(log);
    notifier.Wake();
    return true;
}

TEST(StuckSmtpServer, TheNotifierGivesUpAtItsLimitAndNamesTheMail)
{
    QTemporaryDir folder;
    // The blank and the non-ASCII letter check that the file name comes back unharmed in the
    // message about the unsent mail.
    const std::string log = folder.filePath(QStringLiteral("Hall ä.leq")).toStdString();
    // The temporary stream is closed at the end of this statement, so the content is in the file
    // before the notifier is given its path.
    std::ofstream(log, std::ios::binary) << "log";
    for (const Fault fault : {Fault::StallAfterData, Fault::RejectData}) {
        SCOPED_TRACE(FaultName(fault));
        StuckSmtpPeer peer(fault);
        CEmailNotifier notifier(CEmailNotifier::Options{200});
        ASSERT_TRUE(MailTo(notifier, peer, log));
        // Gives the sender time to reach the peer, so that FinishSending meets a mail already
        // under way or already refused.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto start = Clock::now();
        std::string unsent;
        EXPECT_FALSE(notifier.FinishSending(1000, unsent));
        EXPECT_LT(SecondsSince(start), 2.5);
        // Only the start of the text is compared; the reason after the colon differs between the
        // two faults.
        EXPECT_EQ(unsent.rfind("the mail with Hall ä.leq was not sent: ", 0), 0u) << unsent;
    }
}

TEST(StuckSmtpServer, AMailThatWentThroughLeavesNothingToTell)
{
    StuckSmtpPeer peer(Fault::StallOnQuit);
    QTemporaryDir folder;
    const std::string log = folder.filePath(QStringLiteral("run.leq")).toStdString();
    std::ofstream(log, std::ios::binary) << "log";
    CEmailNotifier notifier;
    ASSERT_TRUE(MailTo(notifier, peer, log));
    std::string unsent;
    // The peer confirmed the mail with 250 before it fell silent at QUIT, so the mail counts as
    // sent and the missing answer is not reported as a failure.
    EXPECT_TRUE(notifier.FinishSending(5000, unsent)) << unsent;
    EXPECT_EQ(notifier.CurrentCounters().sent, 1u);
}

// quorvant-cli monitor mailing its finished log to a server that stalls after DATA: SIGTERM
// ends it within the mail wait and a little more, saying which mail was not sent.
TEST(StuckSmtpServer, MonitorEndsPromptlyOnSigtermAndNamesTheUnsentMail)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start());
    StuckSmtpPeer peer(Fault::StallAfterData);
    QTemporaryDir folder;
    const std::string log = folder.filePath(QStringLiteral("run.leq")).toStdString();
    const std::string errors = folder.filePath(QStringLiteral("err.txt")).toStdString();
    const std::string port = std::to_string(peer.Port());
    const pid_t monitor = ::fork();
    // Only the forking thread exists in the child, so the peer goes on serving in the parent. The
    // child either becomes quorvant-cli or leaves through _exit, which skips the destructors that
    // would remove the parent's folder and stop its processes.
    if (monitor == 0) {
        // Standard error goes to a file, which the parent reads once the child has ended.
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        ::unsetenv("QUORVANT_SMTP_PASSWORD");
        const std::string device = sim.Peer();
        const std::string smtp = "127.0.0.1:" + port;
        ::execl(QUORVANT_CLI_PATH, QUORVANT_CLI_PATH, "monitor", "--device", device.c_str(),
                "--community", kTestCommunity, "--out", log.c_str(), "--interval", "1", "--quiet",
                "--smtp", smtp.c_str(), "--mail-to", "ann@example.com", "--mail-from",
                "logger@site.example", "--mail-on-finish", "--smtp-tls", "none",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(monitor, 0);
    // Time for the monitor to start and log an interval or two before it is told to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto start = Clock::now();
    ::kill(monitor, SIGTERM);
    int status = 0;
    ::waitpid(monitor, &status, 0);
    const double took = SecondsSince(start);
    EXPECT_LT(took, CEmailNotifier::kShutdownMailWaitMs / 1000.0 + 3.0);
    // The peer counts a mail when its closing dot arrives, before it goes silent. This shows that
    // the monitor did send the whole mail and lacked only the answer.
    EXPECT_GE(peer.MailsTaken(), 1);
    std::ifstream in(errors);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searched for anywhere in the output, as other lines may stand before it. The log is named
    // without its folder.
    EXPECT_NE(err.find("the mail with run.leq was not sent: "), std::string::npos) << err;
}

}  // namespace
}  // namespace quorvant::test
