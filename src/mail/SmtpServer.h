#pragma once

#include <cstdint>
#include <string>

#include "settings/EmailRecord.h"
#include "settings/MailTransportSettings.h"

namespace quorvant {

// Where and how mails are handed over: the server, its port, the credentials (both empty: none)
// and how the connection is protected.
struct SmtpServer {
    std::string host;
    std::uint16_t port = 25;
    std::string user;
    std::string password;
    MailTransportSettings transport;

    bool HasCredentials() const { return !user.empty() || !password.empty(); }
};

// What an exchange with the server came to. `reason` is one line for the user and never holds a
// credential.
struct SmtpOutcome {
    // TlsUnavailable: encryption is required, and the server does not offer STARTTLS.
    enum class Kind { Done, NoConnection, AuthenticationFailed, TlsUnavailable, Refused, Aborted };
    Kind kind = Kind::Done;
    std::string reason;

    bool Ok() const { return kind == Kind::Done; }
};

// The server of an e-mail record; the credentials only when `withCredentials` and the record asks
// for authentication.
SmtpServer MakeSmtpServer(const EmailRecord& record, const MailTransportSettings& transport,
                          bool withCredentials);

}  // namespace quorvant
