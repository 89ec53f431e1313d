#pragma once

#include <ctime>
#include <string>

#include "mail/MailMessage.h"
#include "settings/EmailRecord.h"

namespace quorvant {

// The program and version named in the mailer header of every mail.
std::string MailerName();

// The text part: the user's message, then the sending time and the log's event and place, in
// Swedish for a log made under the SP-INFO guideline. Local time of `now`.
std::string BuildMailBody(const std::string& message, const MailLogFacts& facts, std::time_t now);

// "Tue, 15 Dec 2026 11:50:14 +0100": the Date header of `now` in local time, in English
// whatever the user's locale.
std::string MailDateHeader(std::time_t now);

// A Message-ID unique to this mail, in the domain of the sender's address.
std::string MakeMessageId(const std::string& fromAddress, std::time_t now);

// A header value in the RFC 2047 form when it holds anything but printable ASCII.
std::string EncodeHeaderText(const std::string& cp1252Text);

// The Content-Disposition header of an attachment named `utf8Name`: a quoted file name when it
// is printable ASCII, else the RFC 2231 form (filename*=UTF-8''...), which mail readers decode
// back to the name. Quotes and backslashes in a plain name are escaped.
std::string AttachmentDisposition(const std::string& utf8Name);

// The whole mail of `record` (recipients rule, Reply-To falling back to From, headers stripped
// of line breaks). The attachment, when wanted, is added by the caller.
MailMessage BuildMail(const EmailRecord& record, const MailLogFacts& facts, std::time_t now);

}  // namespace quorvant
