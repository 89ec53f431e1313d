/*
 * Runs alarm alerts through the webhook path: Body builds the JSON, a CWebhookSender takes it by
 * way of a CAlertQueue kept in a directory, and a Receiver child process appends one line per
 * request to a file. The delivery tests judge the outcome from that file, the queue's size and the
 * reasons the sender reports. The queue has to be open before a sender starts on it, and its size
 * is read after Shutdown. The remaining tests call AlarmJson, WebhookSignature and PostWebhook
 * directly, or start and stop senders in quick succession.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "LeqTestSupport.h"
#include "WebhookReceiver.h"
#include "alerts/AlarmMessage.h"
#include "alerts/CAlertSender.h"
#include "alerts/WebhookSignature.h"

namespace quorvant {
namespace {

using test::AwaitLines;
using test::Lines;
using test::Receiver;

// The non-ASCII letter makes both ends agree on the key's bytes; the receiver gets the same string
// as a command line argument.
constexpr const char* kSecret = "s3cret-ä";

// A loopback TCP port that is bound but not listening.
class PortPlaceholder {
public:
    PortPlaceholder() : m_fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        // The zeroed address leaves sin_port at 0, so bind picks a free port and getsockname reads
        // back which one.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // If any step fails, m_port stays 0, which the test rejects before using the port.
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~PortPlaceholder() { Release(); }
    // May be called early and again by the destructor: m_fd is set to -1 so that the second call
    // cannot close a descriptor number reused in the meantime.
    void Release()
    {
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    int Port() const { return m_port; }

private:
    int m_fd;
    int m_port = 0;
};

// Only rule, kind and value vary; the limit is fixed at 99 and the peak is one above the value, so
// 101 gives a peak of 102.
std::string Body(const char* rule, AlarmEvent::Kind kind, double value)
{
    AlarmNotice notice;
    notice.station = "Bühne Süd 東";
    notice.profile = "DIN 15905-5";
    notice.logFile = "Mätning.leq";
    // Seconds since the Unix epoch, 2025-12-19T19:00:00Z; the record time of 1800 is a separate
    // field and is not added to it.
    notice.absoluteTime = 1'766'170'800;
    notice.event = {kind, rule, 1800, value, 99.0, value + 1.0};
    return AlarmJson(notice);
}

class WebhookDelivery : public ::testing::Test {
protected:
    std::string Url(int port) const { return "http://127.0.0.1:" + std::to_string(port) + "/hook"; }

    void OpenQueue()
    {
        std::string error;
        ASSERT_TRUE(queue.Open(dir.File("queue"), error)) << error;
    }

    // The sender works on the fixture's queue and its callback captures the fixture, so it must be
    // gone before the fixture is.
    std::unique_ptr<CWebhookSender> StartSender(int port)
    {
        auto sender = std::make_unique<CWebhookSender>(queue, WebhookTarget{Url(port), kSecret, {}},
                                                       [this](const std::string& reason) {
                                                           std::lock_guard<std::mutex> guard(lock);
                                                           states.push_back(reason);
                                                       });
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(sender->Start());
        return sender;
    }

    test::TempDir dir;
    CAlertQueue queue;
    // Guards `states`, which the callback fills while the sender's thread is running.
    std::mutex lock;
    std::vector<std::string> states;
};

// Compares the body byte for byte: field order, UTF-8 left unescaped, time in UTC, and levels cut
// to two decimals, so 101.234 becomes 101.23 while 99.0 is written as 99.
TEST(WebhookMessage, TheBodyAndItsSignatureAreWhatAReceiverChecks)
{
    EXPECT_EQ(Body("LAeq 30 min", AlarmEvent::Kind::Opened, 101.234),
              "{\"station\":\"Bühne Süd 東\",\"profile\":\"DIN 15905-5\",\"log\":\"Mätning.leq\","
              "\"rule\":\"LAeq 30 min\",\"event\":\"opened\",\"time\":\"2025-12-19T19:00:00Z\","
              "\"record_time\":1800,\"value\":101.23,\"limit\":99,\"peak\":102.23}");
    // RFC 4231, test case 2.
    EXPECT_EQ(WebhookSignature("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST_F(WebhookDelivery, AlertsArriveSignedInTheOrderTheyWereRaised)
{
    OpenQueue();
    const std::string out = dir.File("received");
    // Port 0 leaves the choice of port open; the constructor waits for the child to print the real
    // one, so it is known before the sender needs it.
    Receiver receiver(0, kSecret, out);
    ASSERT_GT(receiver.Port(), 0);
    auto sender = StartSender(receiver.Port());
    std::string error;
    ASSERT_TRUE(sender->Raise(Body("LAeq 30 min", AlarmEvent::Kind::Opened, 101), error));
    ASSERT_TRUE(sender->Raise(Body("LCpeak", AlarmEvent::Kind::Opened, 136), error));
    ASSERT_TRUE(sender->Raise(Body("LAeq 30 min", AlarmEvent::Kind::Closed, 97), error));
    const std::vector<std::string> lines = AwaitLines(out, 3, 10);
    // AwaitLines also returns when its time is up, with however many lines there are, so the count
    // is asserted before indexing.
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("\"signed\": true"), std::string::npos) << line;
    }
    EXPECT_NE(lines[0].find("\"rule\": \"LAeq 30 min\", \"event\": \"opened\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"rule\": \"LCpeak\""), std::string::npos);
    EXPECT_NE(lines[2].find("\"event\": \"closed\""), std::string::npos);
    // A line may be in the file before the sender has dealt with the answer, so the size is read
    // only after Shutdown.
    sender->Shutdown();
    EXPECT_EQ(queue.Size(), 0u);
}

// The receiver is away while alarms are raised and the program restarts: every alarm arrives
// once it is back, once each.
TEST_F(WebhookDelivery, AlertsRaisedWhileTheReceiverIsDownSurviveARestartAndArriveOnce)
{
    OpenQueue();
    const std::string out = dir.File("received");
    // The port stays taken (bound, not listening: connections are refused) until the receiver
    // comes, so that no other test's server can answer on it meanwhile.
    PortPlaceholder placeholder;
    const int port = placeholder.Port();
    ASSERT_GT(port, 0);
    {
        auto sender = StartSender(port);
        std::string error;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(
                sender->Raise(Body("LAeq 15 min", AlarmEvent::Kind::Opened, 100 + i), error));
        }
        // Time for at least one refused attempt; without it Shutdown could come first and leave
        // `states` empty.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sender->Shutdown();
    }
    EXPECT_EQ(queue.Size(), 3u);
    {
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_FALSE(states.empty());
        EXPECT_FALSE(states.front().empty());  // told why it failed, once
        EXPECT_EQ(states.size(), 1u);
    }
    // A new run on the same queue, then the receiver comes back.
    CAlertQueue reopened;
    std::string error;
    ASSERT_TRUE(reopened.Open(dir.File("queue"), error));
    auto sender =
        std::make_unique<CWebhookSender>(reopened, WebhookTarget{Url(port), kSecret, {}}, nullptr);
    ASSERT_TRUE(sender->Start());
    // Raised behind the three alerts left from the first run; its expected name, number 4, shows
    // that numbering goes on after a reopen.
    ASSERT_TRUE(sender->Raise(Body("LAeq 15 min", AlarmEvent::Kind::Closed, 95), error));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The port has to be freed first, or the receiver could not bind to it.
    placeholder.Release();
    Receiver receiver(port, kSecret, out);
    ASSERT_EQ(receiver.Port(), port);
    const std::vector<std::string> lines = AwaitLines(out, 4, 15);
    ASSERT_EQ(lines.size(), 4u);
    std::vector<std::string> deliveries;
    for (const std::string& line : lines) {
        // The searched text is 13 characters long, so `at` is the first character of the value,
        // which runs to the next quote.
        const std::size_t at = line.find("\"delivery\": \"") + 13;
        deliveries.push_back(line.substr(at, line.find('"', at) - at));
    }
    EXPECT_EQ(deliveries,
              (std::vector<std::string>{"0000000000000001.alert", "0000000000000002.alert",
                                        "0000000000000003.alert", "0000000000000004.alert"}));
    EXPECT_NE(lines[3].find("\"event\": \"closed\""), std::string::npos);
    sender->Shutdown();
    EXPECT_EQ(reopened.Size(), 0u);
    // Leaves time for a late repeat to show up before the lines are counted again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Lines(out).size(), 4u);
}

TEST_F(WebhookDelivery, AReceiverThatRefusesTheSignatureKeepsTheAlertQueued)
{
    OpenQueue();
    const std::string out = dir.File("received");
    Receiver receiver(0, kSecret, out);
    // Built here because StartSender signs with kSecret, and this test needs a secret the receiver
    // does not share.
    auto sender = std::make_unique<CWebhookSender>(
        queue, WebhookTarget{Url(receiver.Port()), "another secret", {}},
        [this](const std::string& reason) {
            std::lock_guard<std::mutex> guard(lock);
            states.push_back(reason);
        });
    ASSERT_TRUE(sender->Start());
    std::string error;
    ASSERT_TRUE(sender->Raise(Body("LCpeak", AlarmEvent::Kind::Opened, 136), error));
    // The receiver writes a line for a refused request too, so this shows that the attempt was
    // made.
    AwaitLines(out, 1, 10);
    sender->Shutdown();
    EXPECT_EQ(queue.Size(), 1u);
    // Taken after Shutdown: holding it earlier could block a callback that the ending sender still
    // has to finish.
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), "the receiver answered HTTP 401");
}

TEST(WebhookTargetCheck, OnlyWebAddressesArePosted)
{
    std::string error;
    EXPECT_FALSE(PostWebhook({"file:///etc/passwd", "k", {}}, "{}", "1", 1000, error));
    EXPECT_EQ(error, "the webhook address must begin with http:// or https://");
}

// A CA file that is a FIFO would hold the sender for ever: refused before anything is opened.
TEST(WebhookTargetCheck, ACaFileThatIsNotARegularFileIsRefused)
{
    QTemporaryDir folder;
    const std::string fifo = folder.filePath(QStringLiteral("ca.pem")).toStdString();
    // Opening a FIFO to read blocks until a writer comes, and none does here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(PostWebhook({"https://127.0.0.1:1/hook", "k", fifo}, "{}", "1", 1000, error));
    // The error names the CA file and not a failed connection, so the file is checked first.
    EXPECT_EQ(error, "the CA certificate file " + fifo + " is not a regular file");
}

}  // namespace
}  // namespace quorvant

namespace quorvant {
namespace {

// Shutdown may come while the sender waits for work, waits to retry, or has just delivered:
// it ends the thread every time (a sender that missed it would hold the program at exit).
TEST(WebhookShutdown, EndsTheSenderWhateverItIsDoing)
{
    const test::TempDir dir;
    CAlertQueue queue;
    std::string error;
    ASSERT_TRUE(queue.Open(dir.File("queue"), error)) << error;
    // The two remainders give six mixes: round 0 only pauses, 1 only raises, 2 does neither, 3
    // does both. Undelivered alerts stay in the shared queue, so later senders can start with work
    // waiting.
    for (int round = 0; round < 200; ++round) {
        CWebhookSender sender(queue, WebhookTarget{"http://127.0.0.1:1/", "k", {}}, nullptr);
        ASSERT_TRUE(sender.Start());
        if (round % 2 == 1) {
            ASSERT_TRUE(sender.Raise("{}", error));
        }
        if (round % 3 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        sender.Shutdown();
        EXPECT_FALSE(sender.Running());
    }
}

}  // namespace
}  // namespace quorvant
