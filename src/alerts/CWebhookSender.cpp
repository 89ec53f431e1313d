/*
 * Delivers queued alerts to a webhook one at a time. Raise stores the body in the queue and sets
 * the wake event; RunOnce takes the oldest item, posts it and removes it only after success, so a
 * failed alert is posted again under the same name and later ones wait behind it.
 */
#include "alerts/CWebhookSender.h"

#include <algorithm>
#include <utility>

namespace quorvant {

CWebhookSender::CWebhookSender(CAlertQueue& queue, WebhookTarget target, StateListener listener)
    : m_queue(queue), m_target(std::move(target)), m_listener(std::move(listener))
{
}

CWebhookSender::~CWebhookSender()
{
    Shutdown();
}

bool CWebhookSender::Raise(const std::string& body, std::string& error)
{
    if (!m_queue.Enqueue(body, error)) {
        return false;
    }
    m_wake.Set();
    return true;
}

void CWebhookSender::Shutdown()
{
    // The flag goes up before the event, so that a waiting RunOnce sees it as soon as it wakes.
    m_stopping = true;
    m_wake.Set();
    StopAndWait();
}

bool CWebhookSender::RunOnce()
{
    if (m_stopping) {
        return false;
    }
    const std::optional<CAlertQueue::Item> item = m_queue.Oldest();
    if (!item) {
        m_wake.Wait(CEvent::kInfinite);
        return !m_stopping;
    }
    std::string error;
    if (PostWebhook(m_target, item->body, item->name, kPostTimeoutMs, error)) {
        m_queue.Remove(*item);
        m_retryMs = kFirstRetryMs;
        Tell({});
        return !m_stopping;
    }
    Tell(error);
    m_wake.Wait(m_retryMs);
    // The pause doubles with each failure, d, 2d, 4d, up to kLongestRetryMs; a success resets it.
    m_retryMs = std::min(m_retryMs * 2, kLongestRetryMs);
    return !m_stopping;
}

// Once per change: a receiver that stays down is told about once, not at every retry.
void CWebhookSender::Tell(const std::string& reason)
{
    if (reason == m_lastReason) {
        return;
    }
    m_lastReason = reason;
    if (m_listener) {
        m_listener(reason);
    }
}

}  // namespace quorvant
