#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "monitor/Notification.h"

namespace quorvant {

// The main view's request queue. Requests posted during a reading are handled after it, in the
// order they came, so a log never starts or stops in the middle of processing a reading.
class CNotificationQueue {
public:
    using Handler = std::function<void(const Notification&)>;
    // Asks the event loop to call Drain() once it is free.
    using Waker = std::function<void()>;

    void SetHandler(Handler handler) { handler_ = std::move(handler); }
    void SetWaker(Waker waker) { waker_ = std::move(waker); }

    // Requests repeat on every reading until they are handled (stop, restart, threshold start,
    // mail wake); one that is already waiting is not queued twice.
    void Post(const Notification& notification);
    // Handles a request at once, ahead of the waiting ones.
    void ProcessNow(const Notification& notification);
    // Handles every waiting request, including those posted meanwhile.
    void Drain();
    std::size_t Pending() const { return pending_.size(); }
    bool IsWaiting(const Notification& notification) const;
    void Clear() { pending_.clear(); }

private:
    std::deque<Notification> pending_;
    Handler handler_;
    Waker waker_;
    bool draining_ = false;
    bool wakeAsked_ = false;
};

}  // namespace quorvant
