#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "alerts/AlarmMail.h"
#include "alerts/CAlertQueue.h"
#include "alerts/CAlertSender.h"
#include "alerts/QuietHours.h"
#include "alerts/WebhookPost.h"
#include "settings/EmailRecord.h"
#include "settings/MailTransportSettings.h"

namespace quorvant {

// The mail part of the alarm channels: the status mails' recipients and server, the password
// filled in.
struct AlarmMailChannel {
    EmailRecord record;
    MailTransportSettings transport;
};

// Who is not to be disturbed when: the webhook's receiver, and mail recipients by address (each
// one of the mail channel's recipients).
struct QuietPlan {
    std::optional<QuietHours> webhook;
    std::vector<std::pair<std::string, QuietHours>> recipients;
};

// Where alarm changes go: a webhook and the status mails' recipients, each from a queue of its
// own on disk (the webhook's in `queueFolder`, the mails' in its "mail" folder), each delivered
// on a sender thread of its own. A recipient with quiet hours has a queue and a sender of its
// own ("mail-" and its address), so that holding its mails back delays nobody else's. The
// headless monitor and the window both deliver through this.
class CAlarmChannels {
public:
    // Told, on a sender's thread, whenever a channel's delivery starts failing (with the reason)
    // or works again (empty reason); `channel` is "webhook" or "alarm mail".
    using StateTeller = std::function<void(const char* channel, const std::string& reason)>;
    // Told, on an alarm mail sender's thread, of every attempt: delivered, or not with the reason.
    using AttemptTeller = std::function<void(bool delivered, const std::string& reason)>;

    explicit CAlarmChannels(StateTeller teller);
    ~CAlarmChannels();
    CAlarmChannels(const CAlarmChannels&) = delete;
    CAlarmChannels& operator=(const CAlarmChannels&) = delete;

    // Before Start.
    void SetMailAttemptTeller(AttemptTeller teller) { m_mailAttempts = std::move(teller); }
    // Before Start; `now` gives seconds since 1970 (the system clock's unless given).
    void SetQuietPlan(QuietPlan plan, std::function<std::int64_t()> now = {});
    // Opens the queues of the channels asked for (no webhook when its url is empty, no mail when
    // `mail` is null) and starts delivering what they hold. False with the reason.
    bool Start(const WebhookTarget& webhook, const AlarmMailChannel* mail,
               const std::string& queueFolder, std::string& error);
    // Queues one alarm change on every channel that runs. False (with the reasons, one a line)
    // when a channel could not store it. Safe from any thread, a sender's own included.
    bool Deliver(const std::string& webhookBody, const AlarmMailText& mail, std::string& error);
    // Stops the senders; what is not delivered stays queued for the next start. `left` is told
    // of each channel that leaves alerts behind.
    void Finish(const std::function<void(const char* channel, std::size_t count)>& left = {});

    bool Running() const { return m_webhookSender || !m_mailGroups.empty(); }

private:
    // Recipients that share a queue and a sender.
    struct MailGroup {
        std::unique_ptr<CAlertQueue> queue;
        std::unique_ptr<CAlarmMailSender> sender;
    };

    bool StartWebhook(const WebhookTarget& webhook, const std::string& queueFolder,
                      std::string& error);
    bool StartMail(const AlarmMailChannel& mail, const std::string& queueFolder,
                   std::string& error);
    bool StartMailGroup(const AlarmMailChannel& mail, const std::string& recipients,
                        const std::string& folder, const QuietHours* quiet, std::string& error);
    CAlertSender::StateListener Listener(const char* channel) const;

    StateTeller m_teller;
    AttemptTeller m_mailAttempts;
    QuietPlan m_quiet;
    std::function<std::int64_t()> m_now;
    // Delivery may be asked for from a sender's thread while the channels finish.
    std::mutex m_lock;
    CAlertQueue m_webhookQueue;
    std::unique_ptr<CWebhookSender> m_webhookSender;
    std::vector<MailGroup> m_mailGroups;
};

// The folder name of a quiet recipient's queue: "mail-", the address in safe characters and a
// hash of it, so that two addresses never share a queue.
std::string QuietMailFolderName(const std::string& address);

}  // namespace quorvant
