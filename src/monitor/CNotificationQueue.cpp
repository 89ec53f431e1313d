/*
 * Collects requests without repeats and passes them one by one to a single handler when drained.
 */
#include "monitor/CNotificationQueue.h"

#include <algorithm>

namespace quorvant {

bool CNotificationQueue::IsWaiting(const Notification& notification) const
{
    return std::find(pending_.begin(), pending_.end(), notification) != pending_.end();
}

void CNotificationQueue::Post(const Notification& notification)
{
    if (IsWaiting(notification)) {
        return;
    }
    pending_.push_back(notification);
    // One wake serves all requests until the next Drain. While draining none is needed, because
    // the running loop reaches the new request itself.
    if (waker_ && !wakeAsked_ && !draining_) {
        wakeAsked_ = true;
        waker_();
    }
}

void CNotificationQueue::ProcessNow(const Notification& notification)
{
    if (handler_) {
        handler_(notification);
    }
}

void CNotificationQueue::Drain()
{
    wakeAsked_ = false;
    if (draining_) {
        return;
    }
    draining_ = true;
    while (!pending_.empty()) {
        // Copied and removed before handling, so the handler can post an equal request again.
        const Notification next = pending_.front();
        pending_.pop_front();
        ProcessNow(next);
    }
    draining_ = false;
}

}  // namespace quorvant
