#pragma once

#include <string>

namespace quorvant {

// How the connection to the SMTP server is protected.
enum class SmtpTlsMode {
    Auto,      // TLS from the first byte on port 465, otherwise STARTTLS whenever it is offered
    StartTls,  // STARTTLS is required
    Implicit,  // TLS from the first byte (SMTPS)
    None,      // never TLS
};

// The SMTP settings that the fixed e-mail record has no room for. They are stored as values of
// their own beside the record.
struct MailTransportSettings {
    SmtpTlsMode tlsMode = SmtpTlsMode::Auto;
    // With authentication on, the mail goes only over an encrypted connection, so the
    // credentials never cross the network in clear.
    bool requireTls = true;
    // A CA certificate file (PEM) trusted in addition to the system store; empty: none.
    std::string caFile;
};

// "auto", "starttls", "implicit", "none"; false for anything else.
bool ParseSmtpTlsMode(const std::string& text, SmtpTlsMode& mode);
const char* SmtpTlsModeName(SmtpTlsMode mode);

}  // namespace quorvant
