// The settings checks, the recipients rule and the texts of a mail, without a server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/FixedText.h"
#include "leq/LogInfoRecord.h"
#include "mail/MailAddressRules.h"
#include "mail/MailMessageBuilder.h"

namespace quorvant {
namespace {

// 15 Dec 2026 09:05:07 UTC.
constexpr std::time_t kMorning = 1797325507;

// Pins the time zone of the whole process for the length of a scope, since the mail texts are
// formatted in local time. The destructor removes TZ rather than putting an earlier value back, so
// one of these must not be nested inside another.
class PinnedTimeZone {
public:
    explicit PinnedTimeZone(const char* zone)
    {
        // The last argument lets setenv replace a TZ that is already set; tzset then makes the C
        // library take it up.
        setenv("TZ", zone, 1);
        tzset();
    }
    ~PinnedTimeZone()
    {
        unsetenv("TZ");
        tzset();
    }
};

TEST(MailRules, ServerNames)
{
    // The double-dot cases show how far the rule looks: "smtp..example" fails because its first
    // dot is followed by another, while "mail.x..y" passes because its double dot comes after the
    // first.
    const std::pair<const char*, bool> cases[] = {
        {"smtp.example.com", true},   {"a.b", true},
        {"localhost", false},         {"ab", false},
        {".example.com", false},      {"smtp..example", false},
        {"user@smtp.example", false}, {"127.0.0.1", true},
        {"mail.x..y", true},
    };
    for (const auto& [server, valid] : cases) {
        EXPECT_EQ(IsValidServerName(server), valid) << server;
    }
}

TEST(MailRules, Addresses)
{
    const std::pair<const char*, bool> cases[] = {
        {"ann@example.com", true},
        {"Ann <ann@example.com>", true},
        {"@example.com", false},
        {"ann@@example.com", false},
        {"ann@a@b.com", false},
        {"ann@", false},
        {"ann.example.com", false},
        {"ann@example", false},
        {"ann@example..com", false},
        {"a..b@example.com", false},  // the first dot of the whole address is the one tested
        {"a.b@example", true},
        {"", false},
    };
    for (const auto& [address, valid] : cases) {
        EXPECT_EQ(IsValidAddress(address), valid) << address;
    }
}

TEST(MailRules, AddressListsSkipBlanksAndSeparatorsBetweenItems)
{
    EXPECT_EQ(SplitAddressList(" a@b.cd ;, ;e@f.gh,i@j.kl"),
              (std::vector<std::string>{"a@b.cd ", "e@f.gh", "i@j.kl"}));
    EXPECT_TRUE(IsValidAddressList("a@b.cd; e@f.gh"));
    EXPECT_FALSE(IsValidAddressList("a@b.cd; e-f.gh"));
    // Separators and blanks alone give no item, and a list without items is not valid.
    EXPECT_FALSE(IsValidAddressList(" ;, "));
}

TEST(MailRules, TrimmingCutsBlanksAndControlCharactersAtBothEnds)
{
    // The blank between a and b stays, as only the two ends are cut.
    EXPECT_EQ(TrimControlAndBlank(" \t\r\n a b \x01\x1f "), "a b");
    EXPECT_EQ(TrimControlAndBlank("   "), "");
}

TEST(MailRules, RecipientsRule)
{
    struct Case {
        const char* to;
        const char* toHeader;
        std::vector<std::string> cc;
        std::vector<std::string> envelope;
    };
    // The first valid address becomes the To header, the later ones become Cc, and the envelope
    // holds them all without display names. In the last case "x" is no address and is left out,
    // yet the items after it are still taken.
    const Case cases[] = {
        {"ann@example.com;bob@example.com",
         "ann@example.com",
         {"bob@example.com"},
         {"ann@example.com", "bob@example.com"}},
        {"  ann@example.com  ", "ann@example.com", {}, {"ann@example.com"}},
        {"Ann <ann@example.com>", "Ann <ann@example.com>", {}, {"ann@example.com"}},
        {"a@b.cd, x, e@f.gh; i@j.kl",
         "a@b.cd",
         {"e@f.gh", "i@j.kl"},
         {"a@b.cd", "e@f.gh", "i@j.kl"}},
    };
    for (const Case& c : cases) {
        const Recipients recipients = TakeRecipients(c.to);
        EXPECT_EQ(recipients.toHeader, c.toHeader) << c.to;
        EXPECT_EQ(recipients.cc, c.cc) << c.to;
        EXPECT_EQ(recipients.envelope, c.envelope) << c.to;
    }
}

TEST(MailRules, BodyEndsWithTheSendingTimeEventAndPlace)
{
    // kMorning is 09:05:07 in UTC, so with this zone the body has to read 09:05 on every machine.
    const PinnedTimeZone zone("UTC0");
    const MailLogFacts generic{kGuidelineGeneric, "Open air", "Harbour"};
    EXPECT_EQ(BuildMailBody("Status\nline two", generic, kMorning),
              "Status\r\nline two\r\n\r\nSent:  Dec 15 2026  09:05\r\nEvent: Open air\r\n"
              "Place: Harbour\r\n");
    // The \xF6 byte has to reach the body unchanged. An empty status text still leaves the line
    // break and blank line that come before the sending time.
    const MailLogFacts spInfo{kGuidelineSpInfo, "Konsert", "G\xF6teborg"};
    EXPECT_EQ(BuildMailBody("", spInfo, kMorning),
              "\r\n\r\nSkickat:     2026-12-15  09:05\r\nArrangemang: Konsert\r\n"
              "Plats/Ort:   G\xF6teborg\r\n");
}

TEST(MailRules, EventAndPlaceCannotAddLinesToTheBody)
{
    const PinnedTimeZone zone("UTC0");
    // Line breaks, the escape byte and \x7f are dropped, while the tab stays. What followed a
    // break is joined to the same line, so "Final Leq: 10.0 dB" ends up inside the Event line and
    // does not start one of its own.
    const MailLogFacts forged{kGuidelineGeneric, "Open air\r\nFinal Leq: 10.0 dB",
                              "Harbour\n\x1b[2J\x7f\tquay"};
    EXPECT_EQ(BuildMailBody("", forged, kMorning),
              "\r\n\r\nSent:  Dec 15 2026  09:05\r\nEvent: Open airFinal Leq: 10.0 dB\r\n"
              "Place: Harbour[2J\tquay\r\n");
}

TEST(MailRules, DateHeaderIsEnglishWithTheZoneOffset)
{
    // POSIX zone strings count the offset westwards, so CET-1 is one hour ahead of UTC: 09:05:07
    // becomes 10:05:07 with +0100.
    const PinnedTimeZone zone("CET-1");
    EXPECT_EQ(MailDateHeader(kMorning), "Tue, 15 Dec 2026 10:05:07 +0100");
}

TEST(MailRules, HeadersCannotBeInjected)
{
    EmailRecord record = MakeDefaultEmailRecord();
    SetFixedText(record.to, "ann@example.com\r\nBcc: eve@evil.example");
    SetFixedText(record.from, "log@example.com\nBcc: eve@evil.example");
    SetFixedText(record.subject, "Status\r\nBcc: eve@evil.example");
    const MailMessage mail = BuildMail(record, {}, kMorning);
    for (const std::string& header : mail.headers) {
        EXPECT_EQ(header.find_first_of("\r\n"), std::string::npos) << header;
        // rfind with position 0 returns 0 only when the header starts with "Bcc"; the same text
        // further inside a header is allowed.
        EXPECT_NE(header.rfind("Bcc", 0), 0u) << header;
    }
    // With the line break gone, the rest stays attached to the first address, so there is one odd
    // recipient and not a second one.
    EXPECT_EQ(mail.envelopeRecipients,
              std::vector<std::string>{"ann@example.comBcc: eve@evil.example"});
}

TEST(MailRules, NonAsciiSubjectsAreEncoded)
{
    EXPECT_EQ(EncodeHeaderText("Status"), "Status");
    // The single byte \xE4 is turned into the two UTF-8 bytes C3 A4 before the base64 step; plain
    // ASCII text passes through as it is.
    EXPECT_EQ(EncodeHeaderText("M\xE4tning"), "=?UTF-8?B?TcOkdG5pbmc=?=");
}

TEST(MailRules, MailerAndIdentity)
{
    EmailRecord record = MakeDefaultEmailRecord();
    SetFixedText(record.to, "ann@example.com");
    SetFixedText(record.from, "Logger <log@site.example>");
    const MailMessage mail = BuildMail(record, {}, kMorning);
    // Returns the value of the first header with this name. The "(missing)" text makes a failed
    // comparison tell an absent header from an empty one.
    const auto header = [&mail](const std::string& name) {
        for (const std::string& line : mail.headers) {
            if (line.rfind(name + ": ", 0) == 0) {
                return line.substr(name.size() + 2);
            }
        }
        return std::string("(missing)");
    };
    EXPECT_EQ(header("Reply-To"), "Logger <log@site.example>");
    EXPECT_EQ(header("X-Mailer"), std::string("Quorvant ") + QUORVANT_VERSION);
    EXPECT_TRUE(header("Message-ID").ends_with("@site.example>")) << header("Message-ID");
    EXPECT_NE(BuildMail(record, {}, kMorning).headers, mail.headers);  // a new Message-ID
    EXPECT_EQ(mail.envelopeFrom, "log@site.example");
}

}  // namespace
}  // namespace quorvant
