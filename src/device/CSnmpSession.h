#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/OidText.h"

struct snmp_session;
struct snmp_pdu;

namespace quorvant {

class IExchangeGuard;

// One binding of an answer.
struct SnmpBinding {
    OidComponents name;
    int type = 0;
    std::vector<std::uint8_t> value;  // as ValueToText stores it
};

// What came back for a request.
struct SnmpAnswer {
    bool answered = false;  // a response arrived (false: timeout, send failure, closed)
    long errorStatus = 0;
    long errorIndex = 0;  // 1-based binding the error is about, 0 for the whole request
    std::vector<SnmpBinding> bindings;

    bool Succeeded() const { return answered && errorStatus == 0 && !bindings.empty(); }
    // The agent could not answer all bindings of the request in one message (tooBig) or at
    // all (genErr): asked one at a time, it may.
    bool RefusedAsTooMany() const;
    const SnmpBinding& First() const { return bindings.front(); }
};

// A value to SET: an INTEGER, or an OCTET STRING.
struct SnmpSetValue {
    bool isInteger = true;
    long integer = 0;
    std::string octets;
};

// One SNMP v1 manager session to one agent. A GET may carry several bindings, answered in the
// order asked; GETNEXT and SET carry one. Requests are either
// synchronous (the dialogs) or asynchronous: the owner watches Socket() and the time to the
// next timeout and calls ProcessReadable / ProcessTimeouts from its event loop. Answers to
// asynchronous requests are handed out after the library has finished its own bookkeeping,
// so a handler may freely start the next request, synchronous or not. A synchronous request
// may go while asynchronous ones are out.
class CSnmpSession {
public:
    using AnswerHandler = std::function<void(const SnmpAnswer&)>;

    CSnmpSession() = default;
    ~CSnmpSession();
    CSnmpSession(const CSnmpSession&) = delete;
    CSnmpSession& operator=(const CSnmpSession&) = delete;

    // `peer` is "host:port". On failure `error` holds the library's reason.
    bool Open(const std::string& peer, const std::string& community, int timeoutMs, int retries,
              std::string& error);
    // Pending asynchronous requests are dropped without their handlers being called.
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // Changes whenever the session is closed, so stale asynchronous work can tell.
    unsigned Generation() const { return generation_; }

    // Consulted around every synchronous request; null (the default) for none. Stays across
    // Close and Open.
    void SetExchangeGuard(IExchangeGuard* guard) { guard_ = guard; }

    SnmpAnswer Get(const OidComponents& name);
    SnmpAnswer Get(const std::vector<OidComponents>& names);
    SnmpAnswer GetNext(const OidComponents& name);
    SnmpAnswer Set(const OidComponents& name, const SnmpSetValue& value);

    bool SendGetAsync(const std::vector<OidComponents>& names, AnswerHandler handler);
    bool HasPendingRequests() const { return pendingCount_ > 0; }
    int Socket() const;
    void ProcessReadable();
    void ProcessTimeouts();
    // Milliseconds until the library must resend or give up a request; -1 when none waits.
    long MillisecondsToNextTimeout() const;

private:
    struct PendingRequest;
    struct FinishedRequest {
        AnswerHandler handler;
        SnmpAnswer answer;
    };

    SnmpAnswer Exchange(int pduType, const std::vector<OidComponents>& names,
                        const SnmpSetValue* value);
    void DispatchFinished();
    static int OnAsyncEvent(int operation, ::snmp_session* session, int requestId, ::snmp_pdu* pdu,
                            void* context);

    void* handle_ = nullptr;
    IExchangeGuard* guard_ = nullptr;
    unsigned generation_ = 0;
    int pendingCount_ = 0;
    bool closing_ = false;
    std::vector<FinishedRequest> finished_;
};

}  // namespace quorvant
