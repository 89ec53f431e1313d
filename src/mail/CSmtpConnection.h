#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "mail/MailMessage.h"
#include "mail/SmtpServer.h"

namespace quorvant {

// How long an exchange may take. The whole exchange has a deadline: `exchangeMs`, plus the time
// the mail's size needs at `slowestBytesPerSecond`; each reply of the server has `replyMs`.
struct SmtpDeadlines {
    long connectMs = 20000;
    long replyMs = 30000;
    long exchangeMs = 60000;
    long slowestBytesPerSecond = 16 * 1024;
};

// Breaks off an exchange from another thread at once, whatever the exchange waits for: its
// connection is shut down under it. Stays cancelled until Reset.
class SmtpCancel {
public:
    void Cancel();
    void Reset();
    bool Cancelled() const;

    // The connection's sockets, told by the exchange that uses them.
    void Attach(int socket);
    void Detach(int socket);

private:
    mutable std::mutex m_lock;
    std::vector<int> m_sockets;
    bool m_cancelled = false;
};

// One connection to an SMTP server over libcurl, opened for one exchange and closed after it.
// STARTTLS is used whenever the server offers it; the transport settings can require TLS or ask
// for TLS from the first byte. Server certificates are checked against the system store and the
// optional CA file.
//
// libcurl leaves out authentication silently when the server does not offer it; here a
// connection with credentials counts as authenticated only when the server accepted them.
class CSmtpConnection {
public:
    // Polled during the exchange; true ends it (the program is closing).
    using AbortCheck = std::function<bool()>;

    explicit CSmtpConnection(SmtpServer server, AbortCheck abort = {}, SmtpDeadlines deadlines = {},
                             SmtpCancel* cancel = nullptr);

    // Greeting, EHLO, STARTTLS when due and, with credentials, authentication; then QUIT.
    SmtpOutcome Connect();
    // The whole mail: connect as above, MAIL FROM, RCPT TO for every recipient, DATA, QUIT.
    SmtpOutcome Send(const MailMessage& mail);

    // Once per process, before any thread uses libcurl.
    static void InitLibrary();

private:
    struct Exchange;

    // Server, TLS, credentials and the watchers; false with a reason when the settings cannot
    // make a connection.
    bool Prepare(Exchange& exchange, std::string& reason) const;
    SmtpOutcome Run(Exchange& exchange) const;

    SmtpServer m_server;
    AbortCheck m_abort;
    SmtpDeadlines m_deadlines;
    SmtpCancel* m_cancel;
};

}  // namespace quorvant
