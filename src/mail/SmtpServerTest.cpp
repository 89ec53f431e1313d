/*
 * Tests a mail server with up to two connections, so a failure to reach it can be told from a
 * failed login.
 */
#include "mail/SmtpServerTest.h"

#include "mail/CSmtpConnection.h"

namespace quorvant {

ServerTestResult TestSmtpServer(const SmtpServer& server, std::string& reason)
{
    // The credentials are cleared in a copy, because `server` still needs them for the second
    // connection.
    SmtpServer anonymous = server;
    anonymous.user.clear();
    anonymous.password.clear();
    const SmtpOutcome reached = CSmtpConnection(anonymous).Connect();
    if (!reached.Ok()) {
        reason = reached.reason;
        return reached.kind == SmtpOutcome::Kind::TlsUnavailable ? ServerTestResult::TlsNotOffered
                                                                 : ServerTestResult::NoConnection;
    }
    if (!server.HasCredentials()) {
        return ServerTestResult::Connected;
    }
    const SmtpOutcome authenticated = CSmtpConnection(server).Connect();
    // The server was just reached without a login, so a failure here, missing encryption aside,
    // counts as a failed login.
    if (!authenticated.Ok()) {
        reason = authenticated.reason;
        return authenticated.kind == SmtpOutcome::Kind::TlsUnavailable
                   ? ServerTestResult::TlsNotOffered
                   : ServerTestResult::AuthenticationFailed;
    }
    return ServerTestResult::Connected;
}

}  // namespace quorvant
