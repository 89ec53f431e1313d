/*
 * Turns e-mail options from the command line into a MailOptions: each value is checked, converted
 * where needed and stored in the record or the transport part. The name tests let a command choose
 * between ApplyMailFlag and ApplyMailValue, which finds the setter for a name in one of two
 * tables. CompleteMailOptions has to come last, since it judges the options as a set, fetches the
 * password and switches notifications on. After a false return the options may be half filled and
 * are not to be used.
 */
#include "cli/MailOptions.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "cli/ArgumentParsing.h"
#include "core/FixedText.h"
#include "core/RegularFile.h"
#include "core/TextCodec.h"
#include "mail/MailAddressRules.h"

namespace quorvant {

namespace {

constexpr std::size_t kLongestText = 127;
constexpr std::size_t kLongestMessage = 1023;
constexpr std::uint32_t kMostHours = 48;
constexpr std::uint32_t kMostMinutes = 59;

// A one-line text of at most 127 Windows-1252 characters into a record field.
template <std::size_t N>
bool SetLine(char (&field)[N], const std::string& utf8)
{
    const std::string text = Utf8ToCp1252(utf8);
    // The length is measured after the conversion, when one character is one byte: 127 umlauts are
    // 254 bytes in UTF-8 and still fit. A longer text is refused, not cut.
    if (text.size() > kLongestText || HasLineBreak(text)) {
        return false;
    }
    SetFixedText(field, text);
    return true;
}

// Passwords are kept as typed (UTF-8), whole or not at all.
bool SetPassword(char (&field)[kSmtpPasswordSize], const std::string& utf8)
{
    return !HasLineBreak(utf8) && SetWholeFixedText(field, utf8);
}

bool ParseServer(const std::string& text, EmailRecord& record)
{
    // The last colon divides host and port: "host:587" gives port 587. Without a colon the port
    // stays 25 and the whole text is the host.
    const std::size_t colon = text.rfind(':');
    std::uint32_t port = 25;
    if (colon != std::string::npos &&
        (!cli::ParseNumber(text.substr(colon + 1), port) || port < 1 || port > 65535)) {
        return false;
    }
    const std::string host = text.substr(0, colon);
    record.smtpPort = port;
    return !host.empty() && host.find_first_of("@/ \t") == std::string::npos &&
           SetLine(record.smtpServer, host);
}

// "HH:MM", 00:01 to 48:59.
bool ParseEvery(const std::string& text, EmailRecord& record)
{
    const std::size_t colon = text.find(':');
    std::uint32_t hours = 0;
    std::uint32_t minutes = 0;
    // Hours and minutes are held to their limits before they are added, so the sum cannot wrap. It
    // is 0 only for 00:00, which would be no interval.
    if (colon == std::string::npos || !cli::ParseNumber(text.substr(0, colon), hours) ||
        !cli::ParseNumber(text.substr(colon + 1), minutes) || hours > kMostHours ||
        minutes > kMostMinutes || hours + minutes == 0) {
        return false;
    }
    // The longest interval, 48:59, gives 172800 + 3540 = 176340 seconds.
    record.sendIntervalSeconds = hours * 3600 + minutes * 60;
    record.onlyWhenLogFinished = 0;
    return true;
}

// The message of at most 1023 Windows-1252 characters, given in UTF-8: at most three bytes each.
// A FIFO or a device is refused, not read.
bool ReadMessage(const std::string& path, EmailRecord& record, std::string& reason)
{
    std::string text;
    if (!ReadRegularFile(path, 3 * kLongestMessage, text, reason)) {
        return false;
    }
    const std::string message = Utf8ToCp1252(text);
    // Needed besides the read limit of 3 * 1023 = 3069 bytes: 2000 ASCII letters pass that limit
    // but are too many characters.
    if (message.size() > kLongestMessage) {
        reason = "is longer than " + std::to_string(kLongestMessage) + " characters";
        return false;
    }
    SetFixedText(record.message, message);
    return true;
}

constexpr const char* kMessageFileOption = "--mail-message-file";

using ValueSetter = std::function<bool(const std::string&, MailOptions&)>;

// A password is a line of text; a larger file is not one.
constexpr std::size_t kLongestPasswordFile = 4096;

const std::map<std::string, ValueSetter>& ServerSetters()
{
    // Built on the first call and kept, so the iterators that ApplyMailValue gets from separate
    // calls belong to the same map. The two path setters store the value and then test it for
    // being empty; neither opens the file.
    static const std::map<std::string, ValueSetter> kSetters = {
        {"--smtp", [](const std::string& v, MailOptions& o) { return ParseServer(v, o.record); }},
        {"--smtp-user",
         [](const std::string& v, MailOptions& o) {
             // Makes CompleteMailOptions demand a password. It is fetched only there, so
             // --smtp-password-file may stand before or after --smtp-user.
             o.record.authenticationRequired = 1;
             return !v.empty() && SetLine(o.record.userName, v);
         }},
        {"--smtp-tls", [](const std::string& v,
                          MailOptions& o) { return ParseSmtpTlsMode(v, o.transport.tlsMode); }},
        {"--smtp-ca-file",
         [](const std::string& v, MailOptions& o) { return !(o.transport.caFile = v).empty(); }},
        {"--smtp-password-file",
         [](const std::string& v, MailOptions& o) { return !(o.passwordFile = v).empty(); }},
    };
    return kSetters;
}

const std::map<std::string, ValueSetter>& MessageSetters()
{
    static const std::map<std::string, ValueSetter> kSetters = {
        {"--mail-to",
         [](const std::string& v, MailOptions& o) {
             return IsValidAddressList(v) && SetLine(o.record.to, v);
         }},
        {"--mail-from",
         [](const std::string& v, MailOptions& o) {
             return IsValidAddress(v) && SetLine(o.record.from, v);
         }},
        {"--mail-reply-to",
         [](const std::string& v, MailOptions& o) {
             return IsValidAddress(v) && SetLine(o.record.replyTo, v);
         }},
        {"--mail-subject",
         [](const std::string& v, MailOptions& o) { return SetLine(o.record.subject, v); }},
        {"--mail-every",
         [](const std::string& v, MailOptions& o) {
             // Remembered apart from the interval so that CompleteMailOptions can refuse
             // --mail-every together with --mail-on-finish, whichever came first.
             o.periodic = true;
             return ParseEvery(v, o.record);
         }},
    };
    return kSetters;
}

}  // namespace

bool IsSmtpServerOption(const std::string& name)
{
    return ServerSetters().count(name) != 0;
}

bool IsMailFlag(const std::string& name)
{
    return name == "--mail-on-finish" || name == "--no-attach";
}

bool IsMailOption(const std::string& name)
{
    return IsSmtpServerOption(name) || MessageSetters().count(name) != 0 ||
           name == kMessageFileOption || IsMailFlag(name);
}

void ApplyMailFlag(const std::string& name, MailOptions& options)
{
    // The monitor command sets up its notifier by this mark, so a lone flag counts as much as an
    // option with a value.
    options.given = true;
    if (name == "--mail-on-finish") {
        options.onFinishOnly = true;
    } else if (name == "--no-attach") {
        options.record.attachLogFile = 0;
    }
}

bool ApplyMailValue(const std::string& name, const std::string& value, MailOptions& options,
                    std::string& error)
{
    options.given = true;
    // Kept out of the tables because a setter answers only true or false, while reading a file can
    // fail for several reasons that the user should be told.
    if (name == kMessageFileOption) {
        std::string reason;
        if (!ReadMessage(value, options.record, reason)) {
            error = name + " " + value + ": " + reason;
            return false;
        }
        return true;
    }
    // The name must be in one of the two tables: what the first lacks is taken from the second
    // without another test. It has to be checked beforehand, and flags belong to ApplyMailFlag.
    const auto server = ServerSetters().find(name);
    const auto message = MessageSetters().find(name);
    const bool applied = server != ServerSetters().end() ? server->second(value, options)
                                                         : message->second(value, options);
    if (!applied) {
        error = "invalid value '" + value + "' for " + name;
    }
    return applied;
}

bool CompleteMailOptions(MailOptions& options, bool withMessage, std::string& error)
{
    EmailRecord& record = options.record;
    if (record.smtpServer[0] == '\0') {
        error = "--smtp is required with the e-mail options";
        return false;
    }
    if (withMessage && (record.to[0] == '\0' || record.from[0] == '\0')) {
        error = "--mail-to and --mail-from are required with --smtp";
        return false;
    }
    if (options.periodic && options.onFinishOnly) {
        error = "--mail-every and --mail-on-finish exclude each other";
        return false;
    }
    if (options.onFinishOnly) {
        record.onlyWhenLogFinished = 1;
    }
    // Without --smtp-user no password is looked for. A password file goes before the environment
    // variable, and when the file fails the variable is not tried instead.
    if (record.authenticationRequired != 0) {
        if (!options.passwordFile.empty()) {
            std::string password;
            if (!ReadPrivateLine(options.passwordFile, kLongestPasswordFile, password, error)) {
                // The new text is built in full before it is assigned, so the reason left in error
                // by ReadPrivateLine ends up at its end.
                error = "--smtp-password-file " + options.passwordFile + ": " + error;
                return false;
            }
            if (password.empty() || !SetPassword(record.password, password)) {
                error = "--smtp-password-file " + options.passwordFile +
                        ": the password on its first line is empty or too long";
                return false;
            }
        } else if (const char* password = std::getenv(kSmtpPasswordVariable);
                   password == nullptr || password[0] == '\0' ||
                   !SetPassword(record.password, password)) {
            error = std::string("--smtp-user needs the password in ") + kSmtpPasswordVariable +
                    " or --smtp-password-file";
            return false;
        }
        // This applies only to a login; without --smtp-user, the mode none is accepted.
        if (options.transport.tlsMode == SmtpTlsMode::None) {
            error = "--smtp-tls none would send the password in clear";
            return false;
        }
    }
    record.notificationsEnabled = 1;
    return true;
}

}  // namespace quorvant
