/*
 * Puts a server over a real live log through loopback sockets: one client that stops reading
 * beside one that keeps up, then more live clients than the limit allows. The fixture starts the
 * log, sets a token and a small backlog, and has the server running before each test body. Clients
 * and event loop share the test's thread, so messages move just while WaitFor turns the loop, and
 * what the tests check follows such a wait. The access token tests need no server and call the
 * token functions directly.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "RemoteServerFixture.h"
#include "leq/CLiveLog.h"
#include "remote/AccessToken.h"
#include "remote/CRemoteServer.h"
#include "remote/IRemoteSource.h"

namespace quorvant::remote {
namespace {

// A client that completes the WebSocket handshake with a tiny receive buffer and then never
// reads again, as a phone does whose browser tab went to sleep.
class StalledClient {
public:
    StalledClient(quint16 port, const QString& token)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Set before connect, since the window offered to the peer starts from this size. With
        // little room here, unread records soon back up on the server's side.
        int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The kernel completes this blocking connect from the listen queue, so it returns although
        // the event loop is not turning meanwhile.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        const std::string request =
            "GET /api/v1/live?token=" + token.toStdString() +
            " HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        // True means that the request was handed to the kernel, not that the server has answered
        // it; the test waits for LiveClients for that.
        connected_ = connected_ && ::send(fd_, request.data(), request.size(), 0) > 0;
    }
    ~StalledClient() { ::close(fd_); }
    bool Connected() const { return connected_; }

private:
    int fd_ = -1;
    bool connected_ = false;
};

class RemoteServerTest : public LiveLogServerFixture {
protected:
    void SetUp() override
    {
        LiveLogServerFixture::SetUp();
        options_.token = NewAccessToken();
        // Options go in before StartServer, which passes them to the server.
        options_.clientBacklogBytes = 64 * 1024;
        StartServer();
    }

    // Asks for the port at each call, so the address also fits a server that was stopped and
    // started again.
    QString LiveUrl() const
    {
        return QStringLiteral("ws://127.0.0.1:%1/api/v1/live?token=%2")
            .arg(server_.Port())
            .arg(options_.token);
    }
};

TEST_F(RemoteServerTest, StalledClientIsDroppedWhileOthersAndTheLogKeepEveryRecord)
{
    QWebSocket healthy;
    std::vector<std::int64_t> times;
    std::vector<std::int64_t> indices;
    QObject::connect(
        &healthy, &QWebSocket::textMessageReceived, &healthy, [&](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message[QStringLiteral("type")].toString() == QStringLiteral("record")) {
                times.push_back(message[QStringLiteral("time")].toInteger());
                indices.push_back(message[QStringLiteral("index")].toInteger());
            }
        });
    healthy.open(QUrl(LiveUrl()));
    StalledClient stalled(server_.Port(), options_.token);
    ASSERT_TRUE(stalled.Connected());
    // Both clients must be counted before the first append, so that neither joins midway through
    // the records.
    ASSERT_TRUE(WaitFor([&] { return server_.LiveClients() == 2; }, 5000));

    // Records arrive much faster than one a second until the stalled client is gone; the
    // healthy client, on this same thread, reads between the batches.
    QElapsedTimer feeding;
    feeding.start();
    while (server_.LiveClients() == 2 && feeding.elapsed() < 30000) {
        AppendRecords(10);
        WaitFor([] { return false; }, 20);
    }
    EXPECT_EQ(server_.LiveClients(), 1) << "the stalled client was never dropped";
    // These come after the drop and show that the remaining client is still served.
    AppendRecords(5);
    const std::size_t total = log_.RecordCount();
    // Waits for at least the total, so that a surplus record fails the equality check below.
    ASSERT_TRUE(WaitFor([&] { return times.size() >= total; }, 10000));

    ASSERT_EQ(times.size(), total);
    for (std::size_t i = 0; i < total; ++i) {
        // Indices count from 0 but times from 1: the first record has index 0 and time 1. A lost,
        // repeated or swapped record breaks the match.
        ASSERT_EQ(indices[i], static_cast<std::int64_t>(i));
        ASSERT_EQ(times[i], static_cast<std::int64_t>(i + 1));
    }
    ASSERT_TRUE(log_.StopLiveLog(1.0));
    CLeqData reloaded;
    bool noData = false;
    ASSERT_TRUE(reloaded.Load(log_.Path(), noData));
    EXPECT_EQ(reloaded.RecordCount(), total);
    // Needs at least ten batches before the drop: 10 * 10 + 5 = 105, while nine give 95.
    EXPECT_GT(total, 100u);
}

TEST_F(RemoteServerTest, LiveClientsBeyondTheLimitAreTurnedAway)
{
    // SetUp has already started the server with the old limit.
    server_.Stop();
    options_.maxLiveClients = 2;
    QString error;
    ASSERT_TRUE(server_.Start(options_, error));
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    int connected = 0;
    for (int i = 0; i < 3; ++i) {
        sockets.push_back(std::make_unique<QWebSocket>());
        QObject::connect(sockets.back().get(), &QWebSocket::connected, sockets.back().get(),
                         [&connected] { ++connected; });
        sockets.back()->open(QUrl(LiveUrl()));
        // The third pass returns at once if two clients are already counted, so the wait after the
        // loop gives a wrongly admitted third time to show.
        WaitFor([&] { return connected > i || server_.LiveClients() == 2; }, 3000);
    }
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(connected, 2);
    EXPECT_EQ(server_.LiveClients(), 2);
}

TEST(AccessToken, NewTokensAre128RandomBitsInHex)
{
    const QString first = NewAccessToken();
    // 32 hex digits of 4 bits each make 128 bits.
    EXPECT_EQ(first.size(), 32);
    EXPECT_TRUE(IsUsableToken(first));
    EXPECT_NE(first, NewAccessToken());
    for (QChar c : first) {
        EXPECT_TRUE(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')));
    }
}

TEST(AccessToken, ComparisonNeedsTheWholeToken)
{
    const QByteArray token = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(SameToken(token, token));
    EXPECT_FALSE(SameToken(token.left(31), token));
    EXPECT_FALSE(SameToken(token + "0", token));
    EXPECT_FALSE(SameToken("", token));
    // Equal, yet refused: an empty token does not match even itself.
    EXPECT_FALSE(SameToken("", ""));
    QByteArray flipped = token;
    // Differs in the last byte alone, which a comparison ending early would miss.
    flipped[31] = 'e';
    EXPECT_FALSE(SameToken(flipped, token));
}

TEST(AccessToken, TokenFileMustBePrivateAndHoldAUsableToken)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("token"));
    struct Case {
        QByteArray content;
        QFile::Permissions permissions;
        bool accepted;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    // Sixteen letters pass and five do not. The second case shows that the token ends at the first
    // line break, CR included.
    const std::vector<Case> cases = {
        {"abcdefghijklmnop\n", owner, true},
        {"abcdefghijklmnop\r\nsecond line\n", owner, true},
        {"abcdefghijklmnop\n", owner | QFile::ReadGroup, false},
        {"abcdefghijklmnop\n", owner | QFile::ReadOther, false},
        {"abcdefghijklmnop\n", owner | QFile::WriteOther, false},
        {"short\n", owner, false},
        {"has spaces in the token\n", owner, false},
        {"\n", owner, false},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        // Set explicitly after writing, so that the umask has no say in the mode under test.
        ASSERT_TRUE(QFile::setPermissions(path, c.permissions));
        QString token;
        QString error;
        EXPECT_EQ(ReadTokenFile(path, token, error), c.accepted) << c.content.toStdString();
        // Success fills the token and leaves the error empty; refusal does the reverse.
        EXPECT_EQ(token.isEmpty(), !c.accepted);
        EXPECT_EQ(error.isEmpty(), c.accepted);
    }
    QString token;
    QString error;
    EXPECT_FALSE(ReadTokenFile(folder.filePath(QStringLiteral("missing")), token, error));
}

}  // namespace
}  // namespace quorvant::remote

int main(int argc, char** argv)
{
    // Must exist before the tests run, as WaitFor processes its events.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
