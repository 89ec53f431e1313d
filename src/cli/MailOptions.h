#pragma once

#include <string>

#include "settings/EmailRecord.h"
#include "settings/MailTransportSettings.h"

namespace quorvant {

// The e-mail options of `monitor` and `mail-test`:
//   --smtp HOST[:PORT] --mail-to LIST --mail-from ADDR [--mail-reply-to ADDR]
//   [--mail-subject TEXT] [--mail-message-file PATH] [--mail-every HH:MM] [--mail-on-finish]
//   [--no-attach] [--smtp-user NAME] [--smtp-tls auto|starttls|implicit|none]
//   [--smtp-ca-file PATH]
// The password comes from the environment variable QUORVANT_SMTP_PASSWORD, never from the
// command line, where other users could read it.
struct MailOptions {
    bool given = false;  // any mail option at all
    EmailRecord record = MakeDefaultEmailRecord();
    MailTransportSettings transport;
    bool periodic = false;      // --mail-every
    bool onFinishOnly = false;  // --mail-on-finish
    std::string passwordFile;   // --smtp-password-file: a file only its owner may read
};

inline constexpr const char* kSmtpServerUsage =
    "--smtp HOST[:PORT] [--smtp-user NAME [--smtp-password-file PATH]] "
    "[--smtp-tls auto|starttls|implicit|none] [--smtp-ca-file PATH]";
inline constexpr const char* kMailUsage =
    "[--smtp HOST[:PORT] --mail-to LIST --mail-from ADDR [--mail-reply-to ADDR] "
    "[--mail-subject TEXT] [--mail-message-file PATH] [--mail-every HH:MM] [--mail-on-finish] "
    "[--no-attach] [--smtp-user NAME [--smtp-password-file PATH]] [--smtp-tls "
    "auto|starttls|implicit|none] "
    "[--smtp-ca-file PATH]]";
inline constexpr const char* kSmtpPasswordVariable = "QUORVANT_SMTP_PASSWORD";

// The option names of the server part (what mail-test takes) and of the whole group.
bool IsSmtpServerOption(const std::string& name);
bool IsMailOption(const std::string& name);
bool IsMailFlag(const std::string& name);

void ApplyMailFlag(const std::string& name, MailOptions& options);
// False with the reason in `error`.
bool ApplyMailValue(const std::string& name, const std::string& value, MailOptions& options,
                    std::string& error);
// Checks what the options need together and takes the password; `withMessage` for monitor,
// which needs recipients and a sender as well.
bool CompleteMailOptions(MailOptions& options, bool withMessage, std::string& error);

}  // namespace quorvant
