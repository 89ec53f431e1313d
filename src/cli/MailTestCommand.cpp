/*
 * Tries out an SMTP server from the command line and tells the result as one line and an exit
 * code. The arguments are read as pairs of name and value into a MailOptions, which is completed
 * before a server description is made from it and tested. Success is written to out, while usage
 * errors and failures go to err.
 */
#include "cli/MailTestCommand.h"

#include "cli/MailOptions.h"
#include "cli/UsageError.h"
#include "mail/SmtpServerTest.h"

namespace quorvant::cli {

namespace {

bool ParseMailTestOptions(const std::vector<std::string>& arguments, MailOptions& options,
                          std::string& error)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (!IsSmtpServerOption(name)) {
            error = "unknown option '" + name + "'";
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = name + " needs a value";
            return false;
        }
        // Steps onto the value, and the loop then steps past it. The reference in name was bound
        // before, so it still means the option.
        if (!ApplyMailValue(name, arguments[++i], options, error)) {
            return false;
        }
    }
    // No recipient or sender is asked for, as the options that set them are refused above.
    return CompleteMailOptions(options, false, error);
}

}  // namespace

int RunMailTest(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    MailOptions options;
    std::string error;
    if (!ParseMailTestOptions(arguments, options, error)) {
        PrintUsageError(err, "mail-test", error);
        return kMailTestUsage;
    }
    const SmtpServer server = MakeSmtpServer(options.record, options.transport, true);
    std::string reason;
    switch (TestSmtpServer(server, reason)) {
        case ServerTestResult::Connected:
            out << (server.HasCredentials() ? "connected and authenticated" : "connected") << "\n";
            return kMailTestConnected;
        case ServerTestResult::NoConnection:
            err << "quorvant-cli: failed to connect to the SMTP server: " << reason << "\n";
            return kMailTestNoConnection;
        case ServerTestResult::AuthenticationFailed:
            err << "quorvant-cli: authentication failed: " << reason << "\n";
            return kMailTestAuthenticationFailed;
        case ServerTestResult::TlsNotOffered:
            err << "quorvant-cli: " << reason << "\n";
            return kMailTestTlsNotOffered;
    }
    // Each case above returns, so this is reached only by a result outside the four, which then
    // counts as no connection.
    return kMailTestNoConnection;
}

}  // namespace quorvant::cli
