#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "alerts/CAlertQueue.h"
#include "alerts/QuietHours.h"
#include "alerts/WebhookPost.h"
#include "core/CEvent.h"
#include "core/CThread.h"

namespace quorvant {

// Delivers the alerts of a queue through one channel (a webhook, the mail server), oldest first,
// on a thread of its own so that a slow or dead receiver never holds the measurement. An alert
// leaves the queue only once the receiver took it; until then it is tried again after a pause
// that doubles up to a minute. What was queued before a restart goes out after it.
class CAlertSender : public CThread {
public:
    // Hands one alert over; false with the reason when the receiver did not take it.
    using Delivery = std::function<bool(const CAlertQueue::Item& item, std::string& error)>;
    // Told whenever delivery starts failing (with the reason) or works again (empty reason);
    // called on the sender's thread.
    using StateListener = std::function<void(const std::string& reason)>;
    // Told of every attempt, delivered or not (with the reason); called on the sender's thread.
    using AttemptListener = std::function<void(bool delivered, const std::string& reason)>;

    static constexpr unsigned long kFirstRetryMs = 1000;
    static constexpr unsigned long kLongestRetryMs = 60000;

    CAlertSender(CAlertQueue& queue, Delivery delivery, StateListener listener);
    ~CAlertSender() override;

    // Queues an alert and wakes the sender. False (with the reason) when it could not be stored.
    bool Raise(const std::string& body, std::string& error);
    // Ends the thread: at most one post in flight is waited for, the rest stays queued.
    void Shutdown();
    // Before Start.
    void SetAttemptListener(AttemptListener listener) { m_attemptListener = std::move(listener); }
    // Before Start: nothing is delivered inside these hours; what is raised in them waits, in
    // the order it came, until they end. `now` gives seconds since 1970 (the system clock's
    // unless given).
    void SetQuietHours(const QuietHours& hours, std::function<std::int64_t()> now = {});

    // A sender inside its quiet hours looks at the clock again at least this often, so that a
    // clock set forward ends them in time.
    static constexpr std::int64_t kLongestQuietWaitSeconds = 60;

protected:
    bool RunOnce() override;

private:
    void Tell(const std::string& reason);
    // True while the quiet hours hold delivery back; the thread has waited a while then.
    bool HeldByQuietHours();

    CAlertQueue& m_queue;
    const Delivery m_delivery;
    StateListener m_listener;
    AttemptListener m_attemptListener;
    std::optional<QuietHours> m_quiet;
    std::function<std::int64_t()> m_now;
    CEvent m_wake;
    // Set before the wake-up, so that whichever wait takes the signal sees that it is time to end.
    std::atomic<bool> m_stopping{false};
    unsigned long m_retryMs = kFirstRetryMs;
    std::string m_lastReason;
};

// The webhook's channel: each alert posted, signed, within kPostTimeoutMs.
class CWebhookSender : public CAlertSender {
public:
    static constexpr long kPostTimeoutMs = 5000;

    CWebhookSender(CAlertQueue& queue, WebhookTarget target, StateListener listener);
};

}  // namespace quorvant
