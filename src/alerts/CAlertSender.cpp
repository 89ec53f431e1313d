/*
 * Takes the oldest alert from a queue, hands it to a delivery function and removes it only on
 * success, so a failure or a stop leaves it on disk for another try. Each pass of RunOnce handles
 * at most one alert and returns whether to go on. Raise and Shutdown reach the sending thread
 * through one event shared by all its waits, so a new alert also cuts a retry pause short.
 */
#include "alerts/CAlertSender.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace quorvant {

CAlertSender::CAlertSender(CAlertQueue& queue, Delivery delivery, StateListener listener)
    : m_queue(queue), m_delivery(std::move(delivery)), m_listener(std::move(listener))
{
}

CAlertSender::~CAlertSender()
{
    // The thread uses this object's members, so it has to end before they are destroyed.
    Shutdown();
}

CWebhookSender::CWebhookSender(CAlertQueue& queue, WebhookTarget target, StateListener listener)
    : CAlertSender(
          queue,
          [target = std::move(target)](const CAlertQueue::Item& item, std::string& error) {
              // The item's name is that of its queue file, so it stays the same over every retry.
              return PostWebhook(target, item.body, item.name, kPostTimeoutMs, error);
          },
          std::move(listener))
{
}

void CAlertSender::SetQuietHours(const QuietHours& hours, std::function<std::int64_t()> now)
{
    m_quiet = hours;
    m_now = now ? std::move(now) : [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

bool CAlertSender::HeldByQuietHours()
{
    if (!m_quiet) {
        return false;
    }
    const std::int64_t now = m_now();
    if (!m_quiet->Inside(now)) {
        return false;
    }
    Tell("held for the quiet hours " + m_quiet->Text());
    // Quiet hours ending in 600 s give a wait of 60 s, ending in 20 s one of 20 s. The floor of 1
    // s below keeps the thread from spinning.
    const std::int64_t wait = std::min(m_quiet->EndAfter(now) - now, kLongestQuietWaitSeconds);
    m_wake.Wait(static_cast<unsigned long>(std::max<std::int64_t>(wait, 1) * 1000));
    return true;
}

bool CAlertSender::Raise(const std::string& body, std::string& error)
{
    if (!m_queue.Enqueue(body, error)) {
        return false;
    }
    // Only after the alert is stored, so that the woken thread finds it.
    m_wake.Set();
    return true;
}

void CAlertSender::Shutdown()
{
    m_stopping = true;
    m_wake.Set();
    StopAndWait();
}

bool CAlertSender::RunOnce()
{
    if (m_stopping) {
        return false;
    }
    const std::optional<CAlertQueue::Item> item = m_queue.Oldest();
    if (!item) {
        m_wake.Wait(CEvent::kInfinite);
        return !m_stopping;
    }
    // Asked only once an alert is waiting, so an idle sender never reports itself as held.
    if (HeldByQuietHours()) {
        return !m_stopping;
    }
    std::string error;
    const bool delivered = m_delivery(*item, error);
    if (m_attemptListener) {
        m_attemptListener(delivered, error);
    }
    if (delivered) {
        m_queue.Remove(*item);
        m_retryMs = kFirstRetryMs;
        Tell({});
        return !m_stopping;
    }
    Tell(error);
    m_wake.Wait(m_retryMs);
    // Doubled after the wait, so the pauses run 1, 2, 4, 8, 16, 32 and then 60 s, as 64 is over
    // the cap.
    m_retryMs = std::min(m_retryMs * 2, kLongestRetryMs);
    return !m_stopping;
}

// Once per change: a receiver that stays down is told about once, not at every retry.
void CAlertSender::Tell(const std::string& reason)
{
    // The last reason starts out empty, so a first delivery that succeeds tells nothing, while a
    // failure with a different reason is told anew.
    if (reason == m_lastReason) {
        return;
    }
    m_lastReason = reason;
    if (m_listener) {
        m_listener(reason);
    }
}

}  // namespace quorvant
