#include "alerts/CAlarmChannels.h"

namespace quorvant {

namespace {

constexpr const char* kWebhook = "webhook";
constexpr const char* kAlarmMail = "alarm mail";

// Ends a channel's sender and says what it leaves for the next start.
template <class Sender>
void EndChannel(std::unique_ptr<Sender>& sender, const CAlertQueue& queue, const char* channel,
                const std::function<void(const char*, std::size_t)>& left)
{
    if (!sender) {
        return;
    }
    sender->Shutdown();
    if (const std::size_t count = queue.Size(); count > 0 && left) {
        left(channel, count);
    }
    sender.reset();
}

}  // namespace

CAlarmChannels::CAlarmChannels(StateTeller teller) : m_teller(std::move(teller)) {}

CAlarmChannels::~CAlarmChannels()
{
    Finish();
}

CAlertSender::StateListener CAlarmChannels::Listener(const char* channel) const
{
    return [teller = m_teller, channel](const std::string& reason) {
        if (teller) {
            teller(channel, reason);
        }
    };
}

bool CAlarmChannels::Start(const WebhookTarget& webhook, const AlarmMailChannel* mail,
                           const std::string& queueFolder, std::string& error)
{
    if (!webhook.url.empty() && !StartWebhook(webhook, queueFolder, error)) {
        return false;
    }
    return mail == nullptr || StartMail(*mail, queueFolder, error);
}

bool CAlarmChannels::StartWebhook(const WebhookTarget& webhook, const std::string& queueFolder,
                                  std::string& error)
{
    if (!m_webhookQueue.Open(queueFolder, error)) {
        error = "the alert queue cannot be kept: " + error;
        return false;
    }
    m_webhookSender = std::make_unique<CWebhookSender>(m_webhookQueue, webhook, Listener(kWebhook));
    if (!m_webhookSender->Start()) {
        m_webhookSender.reset();
        error = "the webhook sender could not be started";
        return false;
    }
    return true;
}

bool CAlarmChannels::StartMail(const AlarmMailChannel& mail, const std::string& queueFolder,
                               std::string& error)
{
    if (!m_mailQueue.Open(queueFolder + "/mail", error)) {
        error = "the alarm mail queue cannot be kept: " + error;
        return false;
    }
    m_mailSender = std::make_unique<CAlarmMailSender>(m_mailQueue, mail.record, mail.transport,
                                                      Listener(kAlarmMail));
    m_mailSender->SetAttemptListener(m_mailAttempts);
    if (!m_mailSender->Start()) {
        m_mailSender.reset();
        error = "the alarm mail sender could not be started";
        return false;
    }
    return true;
}

bool CAlarmChannels::Deliver(const std::string& webhookBody, const AlarmMailText& mail,
                             std::string& error)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    error.clear();
    std::string reason;
    if (m_webhookSender && !m_webhookSender->Raise(webhookBody, reason)) {
        error = std::string(kWebhook) + ": " + reason;
    }
    if (m_mailSender && !m_mailSender->Raise(AlarmMailJson(mail), reason)) {
        error += (error.empty() ? "" : "\n") + std::string(kAlarmMail) + ": " + reason;
    }
    return error.empty();
}

void CAlarmChannels::Finish(const std::function<void(const char*, std::size_t)>& left)
{
    // The alarm mails first: a failed attempt may still raise an alarm for the webhook. Neither
    // thread is waited for under the lock its delivery may need.
    for (CAlertSender* sender : {static_cast<CAlertSender*>(m_mailSender.get()),
                                 static_cast<CAlertSender*>(m_webhookSender.get())}) {
        if (sender != nullptr) {
            sender->Shutdown();
        }
    }
    const std::lock_guard<std::mutex> guard(m_lock);
    EndChannel(m_webhookSender, m_webhookQueue, kWebhook, left);
    EndChannel(m_mailSender, m_mailQueue, kAlarmMail, left);
}

}  // namespace quorvant
