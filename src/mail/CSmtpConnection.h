#pragma once

#include <functional>

#include "mail/MailMessage.h"
#include "mail/SmtpServer.h"

namespace quorvant {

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

    explicit CSmtpConnection(SmtpServer server, AbortCheck abort = {});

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
};

}  // namespace quorvant
