#pragma once

namespace quorvant {

// Asked before and told after every synchronous request of a session, so that its owner can
// give up a long series of requests (a walk) or take turns with another session.
class IExchangeGuard {
public:
    virtual ~IExchangeGuard() = default;
    // False: the request is not sent and counts as unanswered.
    virtual bool BeginExchange() = 0;
    virtual void EndExchange() = 0;
};

}  // namespace quorvant
