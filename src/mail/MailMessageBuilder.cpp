/*
 * Builds a complete mail, without its attachment, from a stored e-mail record, the facts of a log
 * and a point in time. BuildMail drives the rest: it cleans the address fields, takes the
 * recipients, then adds the header lines and finally the body. The same time value feeds the Date
 * header, the Message-ID and the sending time in the body, so these agree. The only state kept
 * between calls is a random generator for each thread.
 */
#include "mail/MailMessageBuilder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <random>

#include "core/FixedText.h"
#include "core/LineText.h"
#include "core/ProgramVersion.h"
#include "core/TextCodec.h"
#include "leq/LogInfoRecord.h"
#include "mail/MailAddressRules.h"

namespace quorvant {

namespace {

// Indexed by tm_mon and tm_wday, both counted from 0, with Sunday as the first weekday. Fixed
// names keep the text independent of the locale, which strftime would follow.
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::tm LocalTime(std::time_t now)
{
    std::tm local{};
    // localtime_r fills the caller's structure, so threads building mails at the same time do not
    // overwrite a shared one.
    localtime_r(&now, &local);
    return local;
}

template <class... Args>
std::string Format(const char* format, Args... args)
{
    // Output beyond 511 characters is cut by snprintf. Callers therefore format only short,
    // bounded parts here and append texts of free length, such as event, place and domain, to the
    // result.
    std::array<char, 512> buffer{};
    std::snprintf(buffer.data(), buffer.size(), format, args...);
    return buffer.data();
}

// The message as typed, with every line ending in CR LF as the mail text needs.
std::string WithCrLf(const std::string& text)
{
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each CR is dropped and each LF writes both characters, so "a\r\nb" and "a\nb" both
        // become "a\r\nb" and no CR is doubled.
        if (text[i] == '\r') {
            continue;
        }
        if (text[i] == '\n') {
            converted += "\r\n";
            continue;
        }
        converted += text[i];
    }
    return converted;
}

std::string SentLines(const MailLogFacts& facts, const std::tm& t)
{
    const auto year = static_cast<unsigned>(t.tm_year + 1900);
    const auto hour = static_cast<unsigned>(t.tm_hour);
    const auto minute = static_cast<unsigned>(t.tm_min);
    if (facts.guideline == kGuidelineSpInfo) {
        // The month is a number here, so tm_mon needs the + 1; the English form below uses it
        // unchanged as an index. December 15 reads "2026-12-15" here and "Dec 15 2026" there.
        return Format("\r\n\r\nSkickat:     %04u-%02u-%02u  %02u:%02u", year,
                      static_cast<unsigned>(t.tm_mon + 1), static_cast<unsigned>(t.tm_mday), hour,
                      minute) +
               "\r\nArrangemang: " + OneLineText(facts.event) +
               "\r\nPlats/Ort:   " + OneLineText(facts.place) + "\r\n";
    }
    return Format("\r\n\r\nSent:  %s %u %u  %02u:%02u", kMonths.at(t.tm_mon),
                  static_cast<unsigned>(t.tm_mday), year, hour, minute) +
           "\r\nEvent: " + OneLineText(facts.event) + "\r\nPlace: " + OneLineText(facts.place) +
           "\r\n";
}

std::string Base64(const std::string& bytes)
{
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts stop a byte above 127 from being sign-extended, which would overwrite the bits
        // of its neighbours.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) {
            encoded += kAlphabet[(v >> shift) & 63];
        }
    }
    // One or two bytes are left over; the missing ones count as zero bits and "=" fills the group
    // to four characters. "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        encoded += kAlphabet[(v >> 18) & 63];
        encoded += kAlphabet[(v >> 12) & 63];
        encoded += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        encoded += '=';
    }
    return encoded;
}

std::string DomainOf(const std::string& address)
{
    const std::string mailbox = EnvelopeAddress(address);
    const std::size_t at = mailbox.find('@');
    std::string domain = at == std::string::npos ? std::string() : mailbox.substr(at + 1);
    const bool usable =
        !domain.empty() && domain.find_first_of(" <>()[]\\,;:\"") == std::string::npos;
    // The domain is placed before the closing ">" of the Message-ID, so one that is empty or holds
    // a blank, bracket or other listed mark is replaced by a fixed name.
    return usable ? domain : std::string("quorvant.localhost");
}

std::string Header(const char* name, const std::string& value)
{
    return std::string(name) + ": " + StripLineBreaks(value);
}

}  // namespace

std::string MailerName()
{
    return std::string("Quorvant ") + ProgramVersion();
}

std::string BuildMailBody(const std::string& message, const MailLogFacts& facts, std::time_t now)
{
    return WithCrLf(message) + SentLines(facts, LocalTime(now));
}

std::string MailDateHeader(std::time_t now)
{
    const std::tm t = LocalTime(now);
    const long offsetMinutes = t.tm_gmtoff / 60;
    const long absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    // The sign is printed separately, so hours and minutes come from the absolute value: an offset
    // of -12600 seconds is -210 minutes and gives "-0330".
    return Format("%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kWeekdays.at(t.tm_wday),
                  t.tm_mday, kMonths.at(t.tm_mon), t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
                  offsetMinutes < 0 ? '-' : '+', absolute / 60, absolute % 60);
}

std::string MakeMessageId(const std::string& fromAddress, std::time_t now)
{
    // Seeded once per thread, which avoids a lock around the generator. Its 64-bit number tells
    // apart mails made within the same second.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    return Format("<%llx.%016llx@", static_cast<unsigned long long>(now),
                  static_cast<unsigned long long>(generator())) +
           DomainOf(fromAddress) + ">";
}

std::string EncodeHeaderText(const std::string& cp1252Text)
{
    // An empty text counts as plain and is returned unchanged. An "é", 0xE9 in Windows-1252,
    // becomes the UTF-8 bytes C3 A9 and so "=?UTF-8?B?w6k=?=".
    const bool plain = std::all_of(cp1252Text.begin(), cp1252Text.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code >= 32 && code < 127;
    });
    if (plain) {
        return cp1252Text;
    }
    return "=?UTF-8?B?" + Base64(Cp1252ToUtf8(cp1252Text)) + "?=";
}

std::string AttachmentDisposition(const std::string& utf8Name)
{
    const bool plain = std::all_of(utf8Name.begin(), utf8Name.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code >= 32 && code < 127;
    });
    std::string header = "Content-Disposition: attachment; ";
    if (plain) {
        header += "filename=\"";
        for (char c : utf8Name) {
            if (c == '"' || c == '\\') {
                header += '\\';
            }
            header += c;
        }
        return header + "\"";
    }
    // Only letters, digits and the few marks RFC 2231 leaves unescaped stay as they are.
    static constexpr char kHex[] = "0123456789ABCDEF";
    header += "filename*=UTF-8''";
    for (char c : utf8Name) {
        const auto code = static_cast<unsigned char>(c);
        // isalnum depends on the locale, so the test below 128 keeps the unescaped letters to
        // ASCII. Other bytes are escaped singly: "é" becomes "%C3%A9" and a blank "%20".
        if (std::isalnum(code) != 0 && code < 128) {
            header += c;
        } else if (c == '.' || c == '-' || c == '_' || c == '~') {
            header += c;
        } else {
            header += '%';
            header += kHex[code >> 4];
            header += kHex[code & 0x0F];
        }
    }
    return header;
}

MailMessage BuildMail(const EmailRecord& record, const MailLogFacts& facts, std::time_t now)
{
    // Line breaks go before the addresses are split, because the envelope addresses do not pass
    // through Header, which strips them for header lines only.
    const std::string from = StripLineBreaks(GetFixedText(record.from));
    const std::string replyTo = StripLineBreaks(GetFixedText(record.replyTo));
    const Recipients recipients = TakeRecipients(StripLineBreaks(GetFixedText(record.to)));

    MailMessage mail;
    mail.envelopeFrom = EnvelopeAddress(from);
    mail.envelopeRecipients = recipients.envelope;
    mail.headers.push_back(Header("To", recipients.toHeader));
    if (!recipients.cc.empty()) {
        std::string cc;
        for (const std::string& copy : recipients.cc) {
            cc += (cc.empty() ? "" : ", ") + copy;
        }
        mail.headers.push_back(Header("Cc", cc));
    }
    mail.headers.push_back(Header("From", from));
    mail.headers.push_back(Header("Reply-To", replyTo.empty() ? from : replyTo));
    // The line breaks must go before encoding: a CR or LF makes the text count as not plain, and
    // once inside the Base64 form it would be out of reach of the stripping in Header.
    mail.headers.push_back(
        Header("Subject", EncodeHeaderText(StripLineBreaks(GetFixedText(record.subject)))));
    mail.headers.push_back(Header("Date", MailDateHeader(now)));
    mail.headers.push_back(Header("Message-ID", MakeMessageId(from, now)));
    mail.headers.push_back(Header("X-Mailer", MailerName()));
    // The message keeps its line breaks, unlike the header fields; BuildMailBody brings them to CR
    // LF.
    mail.body = BuildMailBody(GetFixedText(record.message), facts, now);
    return mail;
}

}  // namespace quorvant
