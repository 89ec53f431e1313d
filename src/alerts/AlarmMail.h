#pragma once

#include <string>

#include "alerts/AlarmMessage.h"
#include "alerts/CAlertSender.h"
#include "mail/SmtpServer.h"

namespace quorvant {

// What an alarm mail says: its subject and its text, UTF-8. In Swedish for SP-INFO logs, as the
// program's other mails are.
struct AlarmMailText {
    std::string subject;
    std::string body;
};

AlarmMailText AlarmMailOf(const AlarmNotice& notice, bool swedish);
AlarmMailText HealthMailOf(const HealthNotice& notice, bool swedish);

// As queued: {"subject": ..., "body": ...}; false when the text is not such an object.
std::string AlarmMailJson(const AlarmMailText& text);
bool ReadAlarmMailJson(const std::string& json, AlarmMailText& text);

// The mail channel: each alert goes to the recipients of the e-mail settings, with their sender
// and reply-to, without an attachment. `record` and `transport` are those of the status mails,
// the password filled in.
class CAlarmMailSender : public CAlertSender {
public:
    CAlarmMailSender(CAlertQueue& queue, const EmailRecord& record,
                     const MailTransportSettings& transport, StateListener listener);
};

}  // namespace quorvant
