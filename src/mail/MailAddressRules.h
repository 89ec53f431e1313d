#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvant {

// The rules the e-mail settings are checked with and the recipients are taken by. Texts are the
// bytes of the e-mail record (Windows-1252); every rule looks at ASCII only.

// Cuts leading and trailing characters with codes up to 32 (blanks and control characters).
std::string TrimControlAndBlank(std::string_view text);

// A server name: at least 3 characters, no "@", a "." that is not the first character and whose
// next character is not another ".".
bool IsValidServerName(std::string_view server);

// One address: not starting with "@", exactly one "@" with something after it, and a first "."
// followed by a character other than ".".
bool IsValidAddress(std::string_view address);

// The items of an address list split at ";" or ","; blanks, commas and semicolons between the
// items are skipped.
std::vector<std::string> SplitAddressList(std::string_view list);

// Every item of a non-empty list passes the address test.
bool IsValidAddressList(std::string_view list);

// True when the text holds a CR or LF anywhere: such a text would start a new mail header.
bool HasLineBreak(std::string_view text);
// The text with every CR and LF removed.
std::string StripLineBreaks(std::string_view text);

// The mailbox of an address as the SMTP envelope needs it: the part inside "<...>" when there
// is one, else the address itself without surrounding blanks.
std::string EnvelopeAddress(std::string_view address);

// Who a mail goes to. With fewer than two To items the whole To text is one To entry; otherwise
// the first item is the To recipient and the others are copies. Items shorter than 3 characters
// are left out.
struct Recipients {
    std::string toHeader;
    std::vector<std::string> cc;
    std::vector<std::string> envelope;  // every mailbox, for RCPT TO
};
Recipients TakeRecipients(std::string_view to);

}  // namespace quorvant
