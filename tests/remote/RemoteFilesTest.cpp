// The files the remote view is given by path: the token file, the TLS certificate and key.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "FifoFeeder.h"
#include "leq/CLiveLog.h"
#include "remote/AccessToken.h"
#include "remote/CRemoteServer.h"
#include "remote/IRemoteSource.h"

namespace quorvant::remote {
namespace {

// Gives the live log fixed answers in place of a real meter and its settings. No microphone is
// ever found; the time is the one value that comes from the system.
class FixedEnvironment : public ILiveLogEnvironment {
public:
    LiveLogSettings Settings() const override { return {}; }
    DeviceFacts CachedDeviceFacts() const override { return {}; }
    std::string DeviceDescription() const override { return "test meter"; }
    std::optional<MicrophoneEntry> FindMicrophone(const std::string&) const override
    {
        return std::nullopt;
    }
    std::int64_t Now() const override { return std::time(nullptr); }
};

// Keeps a reference and not a copy, so the log must outlive this object.
class LogSource : public IRemoteSource {
public:
    explicit LogSource(const CLiveLog& log) : log_(log) {}
    RemoteLive Live() const override { return {}; }
    const CLiveLog& Log() const override { return log_; }

private:
    const CLiveLog& log_;
};

constexpr const char* kToken = "abcdefghijklmnop0123";

TEST(RemoteFiles, TokenFileThatIsAFifoIsRefusedWithoutWaiting)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("token")).toStdString();
    // The FIFO offers a proper token, so a reader that ignored the file type would succeed.
    // Opening a FIFO like a plain file can also block until a writer comes, hence the check on the
    // type.
    test::FifoFeeder fifo(path, std::string(kToken) + "\n");
    ASSERT_TRUE(fifo.Made());
    QString token;
    QString error;
    EXPECT_FALSE(ReadTokenFile(QString::fromStdString(path), token, error));
    // A refused file must not leave part of a token with the caller.
    EXPECT_TRUE(token.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
}

class RemoteTlsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(MakePair(QStringLiteral("a")));
        ASSERT_TRUE(MakePair(QStringLiteral("b")));
        options_.token = QString::fromLatin1(kToken);
        options_.address = QHostAddress::LocalHost;
        // Port 0 lets the system pick a free port, so runs side by side do not collide.
        options_.port = 0;
    }

    QString File(const QString& name) const { return folder_.filePath(name); }

    // A self-signed certificate `name`.pem with its key `name`.key.
    bool MakePair(const QString& name)
    {
        // -nodes leaves the key without a passphrase, so nothing prompts for one. The openssl
        // program must be on the path; if it is missing, the exit status is not 0 and SetUp fails.
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
            File(name + QStringLiteral(".key")).toStdString() + "' -out '" +
            File(name + QStringLiteral(".pem")).toStdString() + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    bool Start(const QString& certificate, const QString& key, QString& error)
    {
        // Changes only the two paths. The token, address and port from SetUp stay, and the same
        // server object is used for each call.
        options_.certificateFile = certificate;
        options_.keyFile = key;
        return server_.Start(options_, error);
    }

    // The order matters: the log is built from the environment, the source from the log and the
    // server from the source. Members are destroyed in reverse, so the server goes first and the
    // folder last.
    QTemporaryDir folder_;
    FixedEnvironment environment_;
    CLiveLog log_{environment_};
    LogSource source_{log_};
    RemoteOptions options_;
    CRemoteServer server_{source_};
};

TEST_F(RemoteTlsFiles, StartsWithAMatchingPairOnly)
{
    // Without a TLS backend even the matching pair could not start.
    if (!QSslSocket::supportsSsl()) {
        GTEST_SKIP() << "no TLS backend";
    }
    QString error;
    EXPECT_TRUE(Start(File(QStringLiteral("a.pem")), File(QStringLiteral("a.key")), error))
        << error.toStdString();
    // Frees the server for the second attempt, which uses the same object.
    server_.Stop();
    // Each file is sound PEM; together they cannot complete a handshake.
    EXPECT_FALSE(Start(File(QStringLiteral("a.pem")), File(QStringLiteral("b.key")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("is not the key of the certificate")))
        << error.toStdString();
    // A refused start must not leave the server listening.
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
        // The other file of the pair is a good one, so the FIFO is the only cause for refusal.
        EXPECT_FALSE(c.fifoCertificate ? Start(fifoPath, File(QStringLiteral("a.key")), error)
                                       : Start(File(QStringLiteral("a.pem")), fifoPath, error));
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
    }
    QString error;
    // A device that never ends: reading it to the end would not return, so it has to be refused by
    // type before any read.
    EXPECT_FALSE(Start(QStringLiteral("/dev/zero"), File(QStringLiteral("a.key")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
}

}  // namespace
}  // namespace quorvant::remote

int main(int argc, char** argv)
{
    // Qt's networking classes need an application object, so it exists before the first test and
    // until the last one has run.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
