/*
 * Turns a stored e-mail record into connection data, converting the host and user name from
 * Windows-1252 to UTF-8.
 */
#include "mail/SmtpServer.h"

#include "core/FixedText.h"
#include "core/TextCodec.h"

namespace quorvant {

SmtpServer MakeSmtpServer(const EmailRecord& record, const MailTransportSettings& transport,
                          bool withCredentials)
{
    SmtpServer server;
    server.host = Cp1252ToUtf8(GetFixedText(record.smtpServer));
    server.port = static_cast<std::uint16_t>(record.smtpPort);
    server.transport = transport;
    // Unless both conditions hold, user and password stay empty, which HasCredentials reports as
    // no login.
    if (withCredentials && record.authenticationRequired != 0) {
        server.user = Cp1252ToUtf8(GetFixedText(record.userName));
        server.password = GetFixedText(record.password);
    }
    return server;
}

}  // namespace quorvant
