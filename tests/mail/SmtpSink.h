#pragma once

#include <sys/types.h>

#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorvant::test {

// A throwaway self-signed certificate for 127.0.0.1, made once per test program with openssl.
struct TestCertificate {
    std::string certFile;
    std::string keyFile;
};
const TestCertificate& ThrowawayCertificate();

// A real SMTP server (aiosmtpd) on a loopback port, storing every mail it accepts. Each stored
// mail is read back as Python's e-mail package parses it: envelope, headers, body, attachments.
class SmtpSink {
public:
    struct Options {
        bool startTls = false;     // offer STARTTLS with the throwaway certificate
        bool implicitTls = false;  // TLS from the first byte
        std::string auth;          // "user:password": AUTH LOGIN required
    };
    static Options StartTls(std::string auth = {}) { return {true, false, std::move(auth)}; }
    static Options ImplicitTls() { return {false, true, {}}; }

    SmtpSink() = default;
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // Plain SMTP, neither TLS nor authentication, on a free port.
    bool Start() { return Start(Options{}); }
    // `port` 0 takes a free one.
    bool Start(const Options& options, std::uint16_t port = 0);
    void Stop();
    std::uint16_t Port() const { return m_port; }

    // The mails stored so far, once there are at least `count` (or after `ms`).
    std::vector<QJsonObject> WaitForMails(std::size_t count, int ms = 10000) const;
    std::vector<QJsonObject> Mails() const;

private:
    QTemporaryDir m_store;
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
};

}  // namespace quorvant::test
