#pragma once

#include <string>

#include "mail/SmtpServer.h"

namespace quorvant {

// The server test of the e-mail settings: connect without credentials, then, when the settings
// have credentials, once more with them.
enum class ServerTestResult {
    Connected = 0,
    NoConnection = 1,
    AuthenticationFailed = 2,
    // Encryption is required (always with credentials, unless the user allowed them in clear)
    // and the server does not offer STARTTLS: the credentials were never sent.
    TlsNotOffered = 3,
};

// `reason` is the one-line cause of a failure.
ServerTestResult TestSmtpServer(const SmtpServer& server, std::string& reason);

}  // namespace quorvant
