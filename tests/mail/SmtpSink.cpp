/*
 * Runs a Python SMTP server as a child process and reads back the mails it stores. Start picks the
 * port, turns the options into command-line arguments and spawns the child. Results come back
 * through the store folder alone: Mails reads its numbered JSON files, and WaitForMails polls that
 * until enough have arrived. The destructor stops the child first, and only then does the folder
 * go away with its member.
 */
#include "SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "SimProcess.h"

namespace quorvant::test {

const TestCertificate& ThrowawayCertificate()
{
    // Static, so that the folder and the files in it last until the program ends.
    static QTemporaryDir folder;
    static const TestCertificate certificate = [] {
        TestCertificate made{folder.filePath(QStringLiteral("cert.pem")).toStdString(),
                             folder.filePath(QStringLiteral("key.pem")).toStdString()};
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            made.keyFile + "' -out '" + made.certFile + "' 2>/dev/null";
        // On failure both paths become empty. The static is initialised once, so later calls get
        // the same empty result and openssl is not run again.
        if (std::system(command.c_str()) != 0) {
            made = {};
        }
        return made;
    }();
    return certificate;
}

SmtpSink::~SmtpSink()
{
    Stop();
}

bool SmtpSink::Start(const Options& options, std::uint16_t port)
{
    m_port = port != 0 ? port : FreeTcpPort();
    std::vector<std::string> args = {"/usr/bin/python3", SMTP_SINK_SCRIPT,
                                     "--port",           std::to_string(m_port),
                                     "--store",          m_store.path().toStdString()};
    if (options.startTls || options.implicitTls) {
        const TestCertificate& certificate = ThrowawayCertificate();
        args.insert(args.end(), {"--cert", certificate.certFile, "--key", certificate.keyFile});
    }
    if (options.implicitTls) {
        args.push_back("--implicit-tls");
    }
    if (!options.auth.empty()) {
        args.insert(args.end(), {"--auth", options.auth});
    }
    m_pid = SpawnUntilReady(args);
    return m_pid > 0;
}

void SmtpSink::Stop()
{
    StopChild(m_pid);
}

std::vector<QJsonObject> SmtpSink::Mails() const
{
    std::vector<QJsonObject> mails;
    // Files are expected to be numbered from 1 without gaps, as the first number that cannot be
    // opened ends the search.
    for (int number = 1;; ++number) {
        QFile file(m_store.filePath(QStringLiteral("mail-%1.json").arg(number)));
        if (!file.open(QIODevice::ReadOnly)) {
            break;
        }
        mails.push_back(QJsonDocument::fromJson(file.readAll()).object());
    }
    return mails;
}

std::vector<QJsonObject> SmtpSink::WaitForMails(std::size_t count, int ms) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::vector<QJsonObject> mails = Mails();
    // On a timeout the list is returned with fewer than `count` mails, so callers have to check
    // its size.
    while (mails.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mails = Mails();
    }
    return mails;
}

}  // namespace quorvant::test
