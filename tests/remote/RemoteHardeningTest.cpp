// What a hostile client or an unfit file must not get past in the remote view.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "FifoFeeder.h"
#include "RemoteServerFixture.h"
#include "leq/CLiveLog.h"
#include "remote/AccessToken.h"
#include "remote/CRemoteServer.h"
#include "remote/ClientFrameReader.h"
#include "remote/HttpRequestHead.h"
#include "remote/IRemoteSource.h"

namespace quorvant::remote {
namespace {

constexpr const char* kToken = "abcdefghijklmnop0123";

TEST(RemoteFiles, TokenFileThatIsAFifoIsRefusedWithoutWaiting)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("token")).toStdString();
    test::FifoFeeder fifo(path, std::string(kToken) + "\n");
    ASSERT_TRUE(fifo.Made());
    QString token;
    QString error;
    EXPECT_FALSE(ReadTokenFile(QString::fromStdString(path), token, error));
    EXPECT_TRUE(token.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
}

class RemoteTlsFiles : public LiveLogServerFixture {
protected:
    void SetUp() override
    {
        LiveLogServerFixture::SetUp();
        ASSERT_TRUE(MakePair(QStringLiteral("a")));
        ASSERT_TRUE(MakePair(QStringLiteral("b")));
        options_.token = QString::fromLatin1(kToken);
        options_.address = QHostAddress::LocalHost;
        options_.port = 0;
    }

    QString File(const QString& name) const { return folder_.filePath(name); }

    // A self-signed certificate `name`.pem with its key `name`.key.
    bool MakePair(const QString& name)
    {
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
            File(name + QStringLiteral(".key")).toStdString() + "' -out '" +
            File(name + QStringLiteral(".pem")).toStdString() + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    bool Start(const QString& certificate, const QString& key, QString& error)
    {
        options_.certificateFile = certificate;
        options_.keyFile = key;
        return server_.Start(options_, error);
    }
};

TEST_F(RemoteTlsFiles, StartsWithAMatchingPairOnly)
{
    if (!QSslSocket::supportsSsl()) {
        GTEST_SKIP() << "no TLS backend";
    }
    QString error;
    EXPECT_TRUE(Start(File(QStringLiteral("a.pem")), File(QStringLiteral("a.key")), error))
        << error.toStdString();
    server_.Stop();
    // Each file is sound PEM; together they cannot complete a handshake.
    EXPECT_FALSE(Start(File(QStringLiteral("a.pem")), File(QStringLiteral("b.key")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("is not the key of the certificate")))
        << error.toStdString();
    EXPECT_EQ(server_.Port(), 0);
}

TEST_F(RemoteTlsFiles, SpecialFilesAreRefusedNotRead)
{
    QFile pem(File(QStringLiteral("a.pem")));
    QFile key(File(QStringLiteral("a.key")));
    ASSERT_TRUE(pem.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    const std::string pemText = pem.readAll().toStdString();
    const std::string keyText = key.readAll().toStdString();
    struct Case {
        const char* name;
        bool fifoCertificate;  // else the key is the FIFO
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{{"certificate", true, "cannot read the certificate"},
                                           {"key", false, "cannot read the key"}}) {
        SCOPED_TRACE(c.name);
        const QString fifoPath = File(QStringLiteral("fifo-") + QLatin1String(c.name));
        // Fed with the right content: one that reads it as a file would start.
        test::FifoFeeder fifo(fifoPath.toStdString(), c.fifoCertificate ? pemText : keyText);
        ASSERT_TRUE(fifo.Made());
        QString error;
        EXPECT_FALSE(c.fifoCertificate ? Start(fifoPath, File(QStringLiteral("a.key")), error)
                                       : Start(File(QStringLiteral("a.pem")), fifoPath, error));
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(Start(QStringLiteral("/dev/zero"), File(QStringLiteral("a.key")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
}

TEST(RemoteRequestHead, HeaderValuesWithControlCharactersAreMalformed)
{
    struct Case {
        QByteArray value;
        HeadParse expected;
    };
    const std::vector<Case> cases = {
        {"text/html", HeadParse::Complete},
        {"a\tb", HeadParse::Complete},
        {"caf\xc3\xa9", HeadParse::Complete},  // bytes above ASCII are the sender's business
        {"a\rb", HeadParse::Malformed},
        {QByteArray("a\0b", 3), HeadParse::Malformed},
        {"a\x01"
         "b",
         HeadParse::Malformed},
        {"a\x7f"
         "b",
         HeadParse::Malformed},
    };
    for (const Case& c : cases) {
        const QByteArray request = "GET / HTTP/1.1\r\nHost: x\r\nAccept: " + c.value + "\r\n\r\n";
        HttpRequestHead head;
        qsizetype length = 0;
        EXPECT_EQ(ParseRequestHead(request, head, length), c.expected) << c.value.toHex().data();
    }
}

// A frame as a client sends it: `first` is the FIN, reserved and opcode byte.
QByteArray ClientFrame(unsigned char first, const QByteArray& payload, bool masked = true)
{
    QByteArray frame;
    frame.append(static_cast<char>(first));
    const unsigned char maskBit = masked ? 0x80 : 0x00;
    if (payload.size() < 126) {
        frame.append(static_cast<char>(maskBit | payload.size()));
    } else {
        frame.append(static_cast<char>(maskBit | 126));
        frame.append(static_cast<char>(payload.size() >> 8));
        frame.append(static_cast<char>(payload.size() & 0xff));
    }
    const QByteArray mask = "\x12\x34\x56\x78";
    if (masked) {
        frame.append(mask);
    }
    for (qsizetype i = 0; i < payload.size(); ++i) {
        frame.append(masked ? static_cast<char>(payload[i] ^ mask[i % 4]) : payload[i]);
    }
    return frame;
}

TEST(ClientFrames, OnlyMaskedFramesOfTheProtocolAreTaken)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"masked text", ClientFrame(0x81, "hello"), true},
        {"masked fragments", ClientFrame(0x01, "hel") + ClientFrame(0x80, "lo"), true},
        {"unmasked text", ClientFrame(0x81, "hello", false), false},
        {"reserved bit", ClientFrame(0xc1, "hello"), false},
        {"unknown opcode", ClientFrame(0x83, "hello"), false},
        {"fragmented ping", ClientFrame(0x09, "hi"), false},
        {"longer than a client may send", ClientFrame(0x82, QByteArray(1025, 'x')), false},
        {"a length of 2^63", QByteArray("\x82\xff\x80\0\0\0\0\0\0\0", 10), false},
    };
    for (const Case& c : cases) {
        ClientFrameReader reader(1024);
        std::vector<ClientFrameReader::Control> controls;
        bool accepted = true;
        // A byte at a time: frames arrive in any pieces.
        for (char byte : c.bytes) {
            accepted = reader.Feed(QByteArrayView(&byte, 1), controls) && accepted;
        }
        EXPECT_EQ(accepted, c.accepted) << c.what;
        EXPECT_TRUE(controls.empty()) << c.what;
    }
    ClientFrameReader reader(1024);
    std::vector<ClientFrameReader::Control> controls;
    ASSERT_TRUE(
        reader.Feed(ClientFrame(0x89, "are you there") + ClientFrame(0x88, "\x03\xe8"), controls));
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].kind, ClientFrameReader::Kind::Ping);
    EXPECT_EQ(controls[0].payload, QByteArray("are you there"));
    EXPECT_EQ(ServerAnswerFrame(controls[0].kind, controls[0].payload),
              QByteArray("\x8a\x0d"
                         "are you there"));
    EXPECT_EQ(controls[1].kind, ClientFrameReader::Kind::Close);
}

// A server over a live log with records at times 1, 2, 3...
class RemoteLiveServer : public LiveLogServerFixture {
protected:
    void SetUp() override
    {
        LiveLogServerFixture::SetUp();
        options_.token = QString::fromLatin1(kToken);
    }
    // The body of a GET answered on this thread's event loop.
    QByteArray Get(const QByteArray& target)
    {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server_.Port());
        client.write("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray answer;
        WaitFor(
            [&] {
                answer += client.readAll();
                return client.state() == QAbstractSocket::UnconnectedState;
            },
            5000);
        answer += client.readAll();
        return answer.mid(answer.indexOf("\r\n\r\n") + 4);
    }
};

TEST_F(RemoteLiveServer, RecordsSinceANumberPastEveryTimeAreNone)
{
    StartServer();
    AppendRecords(5);
    const QByteArray token = "&token=" + QByteArray(kToken);
    struct Case {
        QByteArray since;
        qsizetype records;
    };
    for (const Case& c : std::vector<Case>{
             {"2", 3}, {"-1e19", 5}, {"1e19", 0}, {"9223372036854775808", 0}, {"4294967296", 0}}) {
        const QJsonDocument answer =
            QJsonDocument::fromJson(Get("/api/v1/records?since=" + c.since + token));
        ASSERT_TRUE(answer.isArray()) << c.since.data();
        EXPECT_EQ(answer.array().size(), c.records) << c.since.data();
    }
}

// A browser tab that went to sleep: the handshake done, then nothing read, with the roomy
// receive buffer a browser has. It is dropped once it has taken nothing for the stall time, not
// once the buffers of both ends are full.
TEST_F(RemoteLiveServer, AClientThatNeverReadsIsDroppedAfterTheStallTime)
{
    StartServer();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int roomy = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &roomy, sizeof roomy);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server_.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request =
        "GET /api/v1/live?token=" + std::string(kToken) +
        " HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    ASSERT_GT(::send(fd, request.data(), request.size(), 0), 0);
    ASSERT_TRUE(WaitFor([&] { return server_.LiveClients() == 1; }, 5000));

    // Twenty records a second, as fast as a rewritten log streams them.
    QElapsedTimer clock;
    clock.start();
    while (server_.LiveClients() == 1 && clock.elapsed() < 15000) {
        AppendRecords(1);
        WaitFor([] { return false; }, 50);
    }
    ::close(fd);
    EXPECT_EQ(server_.LiveClients(), 0);
    EXPECT_LT(clock.elapsed(), options_.stallMs + 3000);
}

// Hundreds of connections that arrive before the event loop takes any of them in, as a crowd
// reconnecting at once does on a busy machine: the kernel completes and keeps them all for the
// server instead of dropping the attempts beyond a short queue, a neighbour's among them.
TEST_F(RemoteLiveServer, ConnectionsArrivingFasterThanTheyAreTakenInAreKeptForTheServer)
{
    constexpr int kCrowd = 300;
    std::ifstream limit("/proc/sys/net/core/somaxconn");
    int kernelBound = 0;
    if (limit >> kernelBound && kernelBound < kCrowd) {
        GTEST_SKIP() << "net.core.somaxconn " << kernelBound << " keeps fewer than " << kCrowd;
    }
    StartServer();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server_.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<pollfd> crowd;
    for (int i = 0; i < kCrowd; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        crowd.push_back({fd, POLLOUT, 0});
    }
    // This thread's event loop does not turn meanwhile: nothing is taken in. A connection the
    // kernel keeps is writable at once; a dropped attempt waits for its retry.
    QElapsedTimer clock;
    clock.start();
    int completed = 0;
    while (completed < kCrowd && clock.elapsed() < 500) {
        ::poll(crowd.data(), crowd.size(), 50);
        completed = 0;
        for (const pollfd& member : crowd) {
            completed += (member.revents & POLLOUT) != 0 ? 1 : 0;
        }
    }
    for (const pollfd& member : crowd) {
        ::close(member.fd);
    }
    EXPECT_EQ(completed, kCrowd);
}

// A client socket that has done the WebSocket handshake by hand.
class RawLiveClient {
public:
    explicit RawLiveClient(quint16 port)
    {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        socket_.write("GET /api/v1/live?token=" + QByteArray(kToken) +
                      " HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                      "Sec-WebSocket-Version: 13\r\n\r\n");
    }
    bool Upgraded()
    {
        return WaitFor(
            [this] {
                received_ += socket_.readAll();
                return received_.contains("\r\n\r\n");
            },
            5000);
    }
    void Send(const QByteArray& bytes) { socket_.write(bytes); }
    QByteArray Received()
    {
        received_ += socket_.readAll();
        return received_;
    }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

// A client that sends an unmasked frame is dropped; one that pings gets its pong and stays.
TEST_F(RemoteLiveServer, UnmaskedFramesFromAClientEndItsConnection)
{
    StartServer();
    RawLiveClient pinging(server_.Port());
    ASSERT_TRUE(pinging.Upgraded());
    RawLiveClient unmasked(server_.Port());
    ASSERT_TRUE(unmasked.Upgraded());
    ASSERT_TRUE(WaitFor([&] { return server_.LiveClients() == 2; }, 5000));

    unmasked.Send(ClientFrame(0x81, "hello", false));
    pinging.Send(ClientFrame(0x89, "ping!"));
    EXPECT_TRUE(WaitFor([&] { return server_.LiveClients() == 1; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return pinging.Received().contains("\x8a\x05ping!"); }, 5000));
    // Masked messages are read and ignored; the client still gets the records.
    pinging.Send(ClientFrame(0x81, "hello"));
    AppendRecords(1);
    EXPECT_TRUE(WaitFor([&] { return pinging.Received().contains("\"type\":\"record\""); }, 5000));
    EXPECT_EQ(server_.LiveClients(), 1);
}

}  // namespace
}  // namespace quorvant::remote

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
