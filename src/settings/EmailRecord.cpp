/*
 * Builds the default e-mail record and closes the text fields of a record read from storage.
 */
#include "settings/EmailRecord.h"

#include "core/FixedText.h"

namespace quorvant {

EmailRecord MakeDefaultEmailRecord()
{
    // The braces zero everything first, so fields not set below are empty or off.
    EmailRecord record{};
    record.smtpPort = 25;
    record.onlyWhenLogFinished = 1;
    // 28800 s is 8 hours.
    record.sendIntervalSeconds = 28800;
    record.attachLogFile = 1;
    return record;
}

void TerminateTexts(EmailRecord& record)
{
    TerminateFixedText(record.smtpServer);
    TerminateFixedText(record.userName);
    TerminateFixedText(record.password);
    TerminateFixedText(record.to);
    TerminateFixedText(record.from);
    TerminateFixedText(record.replyTo);
    TerminateFixedText(record.subject);
    TerminateFixedText(record.message);
}

}  // namespace quorvant
