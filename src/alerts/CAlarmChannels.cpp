/*
 * Hands each alarm to a webhook and to groups of mail recipients, each with its own queue folder
 * and sender. SetQuietPlan comes before Start, which opens the queues and starts the senders;
 * Deliver then puts an alarm into every running channel, and Finish stops them and reports what is
 * still queued. Deliver and the last part of Finish share m_lock, so a sender is not destroyed
 * while an alarm is being raised on it.
 */
#include "alerts/CAlarmChannels.h"

#include <cstdio>

#include "core/FixedText.h"
#include "mail/MailAddressRules.h"

namespace quorvant {

namespace {

constexpr const char* kWebhook = "webhook";
constexpr const char* kAlarmMail = "alarm mail";
// Of an address in a folder name; the hash keeps names of long addresses apart.
constexpr std::size_t kLongestNamePart = 64;

// Ends a channel's sender (shut down already) and says what it leaves for the next start.
template <class Sender>
void EndChannel(std::unique_ptr<Sender>& sender, const CAlertQueue& queue, const char* channel,
                const std::function<void(const char*, std::size_t)>& left)
{
    // A channel that never started, or was ended before, has nothing to report, so Finish may run
    // twice.
    if (!sender) {
        return;
    }
    sender->Shutdown();
    // Counted after the shutdown, when the sender no longer takes items from the queue.
    if (const std::size_t count = queue.Size(); count > 0 && left) {
        left(channel, count);
    }
    sender.reset();
}

// The address must match the plan's character for character. The result points into `plan` and
// holds only while the plan is unchanged.
const QuietHours* QuietHoursOf(const QuietPlan& plan, const std::string& address)
{
    for (const auto& [recipient, hours] : plan.recipients) {
        if (recipient == address) {
            return &hours;
        }
    }
    return nullptr;
}

}  // namespace

std::string QuietMailFolderName(const std::string& address)
{
    std::string name = "mail-";
    for (const char c : address.substr(0, kLongestNamePart)) {
        // Anything else, a slash above all, could lead to another folder. Addresses that look
        // alike after the replacement still differ in the hash.
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '@' || c == '-' || c == '_';
        name += safe ? c : '_';
    }
    // FNV-1a over the whole address.
    std::uint64_t hash = 14695981039346656037ULL;
    // Unsigned, so that bytes above 127 are not sign-extended, which would make the hash depend on
    // the platform's char.
    for (const unsigned char c : address) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    char hex[24];
    std::snprintf(hex, sizeof hex, "-%016llx", static_cast<unsigned long long>(hash));
    return name + hex;
}

CAlarmChannels::CAlarmChannels(StateTeller teller) : m_teller(std::move(teller)) {}

CAlarmChannels::~CAlarmChannels()
{
    // No callback here, so items still queued go unreported unless Finish was called earlier with
    // one.
    Finish();
}

void CAlarmChannels::SetQuietPlan(QuietPlan plan, std::function<std::int64_t()> now)
{
    // Read when the channels start; a plan set later does not reach senders already running.
    m_quiet = std::move(plan);
    m_now = std::move(now);
}

CAlertSender::StateListener CAlarmChannels::Listener(const char* channel) const
{
    // Captures a copy of the teller instead of `this`. The channel name is kept as a bare pointer,
    // so it must be a lasting string such as the constants above.
    return [teller = m_teller, channel](const std::string& reason) {
        if (teller) {
            teller(channel, reason);
        }
    };
}

bool CAlarmChannels::Start(const WebhookTarget& webhook, const AlarmMailChannel* mail,
                           const std::string& queueFolder, std::string& error)
{
    // An empty URL means no webhook and a null `mail` no mails; with neither, the start succeeds
    // and nothing runs. If the mails fail to start, a webhook already running goes on until
    // Finish.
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
    if (m_quiet.webhook) {
        m_webhookSender->SetQuietHours(*m_quiet.webhook, m_now);
    }
    if (!m_webhookSender->Start()) {
        // Deliver and Finish take a non-null sender for a running one.
        m_webhookSender.reset();
        error = "the webhook sender could not be started";
        return false;
    }
    return true;
}

// The recipients without quiet hours share the "mail" queue, in the order they were given;
// each one with quiet hours gets a queue of its own.
bool CAlarmChannels::StartMail(const AlarmMailChannel& mail, const std::string& queueFolder,
                               std::string& error)
{
    // For "a, b, c" with quiet hours for b alone, b gets its own group and `common` becomes "a,
    // c".
    std::string common;
    for (const std::string& address : SplitAddressList(GetFixedText(mail.record.to))) {
        if (const QuietHours* quiet = QuietHoursOf(m_quiet, address)) {
            if (!StartMailGroup(mail, address, queueFolder + "/" + QuietMailFolderName(address),
                                quiet, error)) {
                return false;
            }
        } else {
            common += (common.empty() ? "" : ", ") + address;
        }
    }
    // When every recipient has quiet hours, no shared queue is opened.
    return common.empty() || StartMailGroup(mail, common, queueFolder + "/mail", nullptr, error);
}

bool CAlarmChannels::StartMailGroup(const AlarmMailChannel& mail, const std::string& recipients,
                                    const std::string& folder, const QuietHours* quiet,
                                    std::string& error)
{
    // The queue is on the heap because the sender gets a reference to it, and its address must
    // stay the same when the group moves into m_mailGroups.
    MailGroup group{std::make_unique<CAlertQueue>(), nullptr};
    if (!group.queue->Open(folder, error)) {
        error = "the alarm mail queue cannot be kept: " + error;
        return false;
    }
    EmailRecord record = mail.record;
    SetFixedText(record.to, recipients);
    group.sender = std::make_unique<CAlarmMailSender>(*group.queue, record, mail.transport,
                                                      Listener(kAlarmMail));
    // Listener and quiet hours are set before Start, so they are in place for the first attempt.
    group.sender->SetAttemptListener(m_mailAttempts);
    if (quiet != nullptr) {
        group.sender->SetQuietHours(*quiet, m_now);
    }
    if (!group.sender->Start()) {
        error = "the alarm mail sender could not be started";
        return false;
    }
    m_mailGroups.push_back(std::move(group));
    return true;
}

bool CAlarmChannels::Deliver(const std::string& webhookBody, const AlarmMailText& mail,
                             std::string& error)
{
    // One channel's failure does not keep the alarm from the others. False therefore means that at
    // least one refused it, with a line for each in `error`; raising it again would repeat it
    // where it was accepted.
    const std::lock_guard<std::mutex> guard(m_lock);
    error.clear();
    std::string reason;
    if (m_webhookSender && !m_webhookSender->Raise(webhookBody, reason)) {
        error = std::string(kWebhook) + ": " + reason;
    }
    const std::string mailBody = m_mailGroups.empty() ? std::string() : AlarmMailJson(mail);
    for (MailGroup& group : m_mailGroups) {
        if (!group.sender->Raise(mailBody, reason)) {
            error += (error.empty() ? "" : "\n") + std::string(kAlarmMail) + ": " + reason;
        }
    }
    return error.empty();
}

void CAlarmChannels::Finish(const std::function<void(const char*, std::size_t)>& left)
{
    // The alarm mails first: a failed attempt may still raise an alarm for the webhook. No
    // thread is waited for under the lock its delivery may need.
    for (MailGroup& group : m_mailGroups) {
        group.sender->Shutdown();
    }
    if (m_webhookSender) {
        m_webhookSender->Shutdown();
    }
    // From here Deliver waits, and afterwards it finds no channels and returns true without
    // queueing anything.
    const std::lock_guard<std::mutex> guard(m_lock);
    EndChannel(m_webhookSender, m_webhookQueue, kWebhook, left);
    for (MailGroup& group : m_mailGroups) {
        EndChannel(group.sender, *group.queue, kAlarmMail, left);
    }
    // Must happen before the lock is released: the senders are null by now, and Deliver calls them
    // without a check.
    m_mailGroups.clear();
}

}  // namespace quorvant
