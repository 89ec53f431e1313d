#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvant {

// The log a mail reports on, taken when the mail is prepared.
struct MailLogFacts {
    std::int32_t guideline = 0;
    std::string event;  // Windows-1252
    std::string place;  // Windows-1252
};

// One mail as it goes to the server: the envelope, the header lines (without line breaks), the
// text part and the optional attachment.
struct MailMessage {
    std::string envelopeFrom;
    std::vector<std::string> envelopeRecipients;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // Windows-1252, CR LF line ends
    bool hasAttachment = false;
    std::string attachmentName;   // file name without folder, UTF-8
    std::string attachmentBytes;  // the file's exact contents
};

}  // namespace quorvant
