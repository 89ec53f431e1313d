/*
 * Composes the subject and text of alarm and health mails in English or Swedish and sends them by
 * SMTP. AlarmMailOf and HealthMailOf write the words, and AlarmMailJson packs them as the body of
 * a queue item. When an item is due, the callback given to CAlertSender unpacks it with
 * ReadAlarmMailJson, wraps it in the status mail's envelope and sends it. The text stays UTF-8
 * with bare line feeds until AlarmMessage converts it for the wire.
 */
#include "alerts/AlarmMail.h"

#include <cstdio>
#include <ctime>

#include "core/JsonObject.h"
#include "core/LineText.h"
#include "core/TextCodec.h"
#include "limits/JsonReader.h"
#include "limits/LevelText.h"
#include "limits/RuleOutcome.h"
#include "mail/CSmtpConnection.h"
#include "mail/MailMessageBuilder.h"

namespace quorvant {

namespace {

// The two tables below fill this by position, and all fields have the same type, so a swapped or
// misplaced entry still compiles. A new field needs its text at the same place in both tables.
struct Words {
    const char* opened;
    const char* reminder;
    const char* closed;
    const char* above;
    const char* station;
    const char* log;
    const char* time;
    const char* peak;
    const char* healthOpened;
    const char* healthClosed;
    const char* expected;
};

constexpr Words kEnglish = {"Alarm",
                            "Alarm still on",
                            "Back to normal",
                            "above the limit",
                            "Station",
                            "Log",
                            "Time",
                            "Highest since the alarm opened",
                            "Health alarm",
                            "Health back to normal",
                            "The clock should have shown"};
constexpr Words kSwedish = {"Larm",
                            "Larmet kvarstår",
                            "Åter normalt",
                            "över gränsen",
                            "Station",
                            "Logg",
                            "Tid",
                            "Högsta värde sedan larmet",
                            "Hälsolarm",
                            "Hälsa åter normal",
                            "Klockan borde ha visat"};

// What a health alarm is about, in the mail's language.
const char* SubjectWord(const std::string& subject, bool swedish)
{
    struct Subject {
        const char* key;
        const char* english;
        const char* swedish;
    };
    static constexpr Subject kSubjects[] = {{"device", "device", "instrumentet"},
                                            {"log file", "log file", "loggfilen"},
                                            {"e-mail", "e-mail", "e-post"},
                                            {"clock", "clock", "klockan"},
                                            {"disk", "disk", "disken"}};
    for (const Subject& known : kSubjects) {
        if (subject == known.key) {
            return swedish ? known.swedish : known.english;
        }
    }
    // An unknown subject is shown as it stands. The pointer leads into the caller's string, so the
    // result must be used while that string lives; HealthMailOf copies it within the same
    // expression.
    return subject.c_str();
}

const char* KindWord(AlarmEvent::Kind kind, const Words& words)
{
    switch (kind) {
        case AlarmEvent::Kind::Opened:
            return words.opened;
        case AlarmEvent::Kind::Reminder:
            return words.reminder;
        case AlarmEvent::Kind::Closed:
            return words.closed;
    }
    // Reached only by a value outside the enumeration. With no default case in the switch, a
    // compiler can warn when a new kind is left out.
    return words.opened;
}

// Three lines, each ended by a line feed, so a caller can append its own line directly.
std::string Facts(const std::string& station, const std::string& logFile, std::int64_t time,
                  const Words& words)
{
    return std::string(words.station) + ": " + OneLineText(station) + "\n" + words.log + ": " +
           OneLineText(logFile) + "\n" + words.time + ": " +
           UtcText(time, "%Y-%m-%d %H:%M:%S UTC") + "\n";
}

}  // namespace

AlarmMailText AlarmMailOf(const AlarmNotice& notice, bool swedish)
{
    const Words& words = swedish ? kSwedish : kEnglish;
    const AlarmEvent& event = notice.event;
    AlarmMailText text;
    // With rule "LAeq 15 min", value 101.2 and limit 100, an opened alarm reads "Alarm: LAeq 15
    // min 101.2 dB above the limit 100 dB".
    text.subject = std::string(KindWord(event.kind, words)) + ": " + OneLineText(event.rule) + " " +
                   ValueText(event.value, 1) + " dB";
    // A closed alarm leaves the limit out, as its subject would otherwise announce a return to
    // normal and a level above the limit at once.
    if (event.kind != AlarmEvent::Kind::Closed) {
        text.subject += std::string(" ") + words.above + " " + LimitText(event.limit) + " dB";
    }
    // The subject is repeated as the first line, so the text can be understood without the header.
    text.body = text.subject + "\n\n" +
                Facts(notice.station, notice.logFile, notice.absoluteTime, words) + words.peak +
                ": " + ValueText(event.peak, 1) + " dB" + "\n";
    return text;
}

AlarmMailText HealthMailOf(const HealthNotice& notice, bool swedish)
{
    const Words& words = swedish ? kSwedish : kEnglish;
    AlarmMailText text;
    const bool closed = notice.kind == HealthChange::Kind::Closed;
    text.subject = std::string(closed ? words.healthClosed : words.healthOpened) + ": " +
                   SubjectWord(notice.subject, swedish);
    // The notice's own text goes in untranslated; `swedish` changes only the words around it.
    text.body = text.subject + "\n\n" + notice.text + "\n";
    // Present for a clock jump. The time in the facts below is then what the clock showed, and
    // this line gives the one to compare it with.
    if (notice.expectedTime) {
        text.body += std::string(words.expected) + ": " +
                     UtcText(*notice.expectedTime, "%Y-%m-%d %H:%M:%S UTC") + "\n";
    }
    text.body += "\n" + Facts(notice.station, notice.logFile, notice.absoluteTime, words);
    return text;
}

std::string AlarmMailJson(const AlarmMailText& text)
{
    JsonObject json;
    json.Add("subject", text.subject).Add("body", text.body);
    return json.Text();
}

bool ReadAlarmMailJson(const std::string& json, AlarmMailText& text)
{
    // `text` is written only once both members have proved to be strings, so a false result leaves
    // the caller's value untouched. Other members are ignored, and empty strings are accepted.
    JsonValue value;
    std::string error;
    if (!ParseJson(json, value, error) || value.kind != JsonValue::Kind::Object) {
        return false;
    }
    const JsonValue* subject = value.Member("subject");
    const JsonValue* body = value.Member("body");
    if (subject == nullptr || body == nullptr || subject->kind != JsonValue::Kind::String ||
        body->kind != JsonValue::Kind::String) {
        return false;
    }
    text = {subject->text, body->text};
    return true;
}

namespace {

// The status mail's envelope and headers, with the alarm's subject and text and no attachment.
MailMessage AlarmMessage(const EmailRecord& record, const AlarmMailText& text)
{
    // The time of this sending attempt. A mail that waited in the queue still tells when the alarm
    // happened, through the time line in its text.
    const std::time_t now = std::time(nullptr);
    MailMessage mail = BuildMail(record, {}, now);
    // Only the header that starts with exactly "Subject: " is replaced; the others stay as
    // BuildMail made them. The search relies on BuildMail writing that prefix, since no header is
    // added when none matches.
    for (std::string& header : mail.headers) {
        if (header.rfind("Subject: ", 0) == 0) {
            header = "Subject: " + EncodeHeaderText(Utf8ToCp1252(text.subject));
        }
    }
    std::string body;
    // Mail lines end in CR LF, so each line feed grows by one byte: "a\nb" becomes four bytes. The
    // text must come with bare line feeds, as a CR LF already there would get a second CR.
    for (const char c : Utf8ToCp1252(text.body)) {
        body += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    mail.body = body;
    mail.hasAttachment = false;
    return mail;
}

}  // namespace

// The callback holds copies of `record` and `transport` because it is called after the constructor
// has returned, when the caller's own may be gone: StartMailGroup passes a local record.
CAlarmMailSender::CAlarmMailSender(CAlertQueue& queue, const EmailRecord& record,
                                   const MailTransportSettings& transport, StateListener listener)
    : CAlertSender(
          queue,
          [record, transport](const CAlertQueue::Item& item, std::string& error) {
              AlarmMailText text;
              // An item that cannot be read ends like a failed sending, with false and a reason;
              // the item's name in it tells which one to look for.
              if (!ReadAlarmMailJson(item.body, text)) {
                  error = item.name + " is not an alarm mail";
                  return false;
              }
              // Each attempt makes its own connection, so nothing is carried over from an earlier
              // failure.
              CSmtpConnection connection(MakeSmtpServer(record, transport, true));
              const SmtpOutcome outcome = connection.Send(AlarmMessage(record, text));
              error = outcome.reason;
              return outcome.Ok();
          },
          std::move(listener))
{
}

}  // namespace quorvant
