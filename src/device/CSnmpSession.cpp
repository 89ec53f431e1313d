/*
 * Carries SNMP v1 requests to one agent through net-snmp's single-session calls and copies each
 * response into an SnmpAnswer that owns its data. Synchronous calls all go through Exchange, which
 * waits for the response between the guard's two calls. SendGetAsync instead leaves a
 * heap-allocated PendingRequest with the library; OnAsyncEvent later turns it into an entry of
 * finished_, and DispatchFinished calls the handlers from there. Open must succeed before any
 * request goes out. Close drops both pending and finished work and moves generation_ on, which
 * stops a dispatch that is under way.
 */
#include "device/CSnmpSession.h"

// The library demands its configuration header first.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>
// clang-format on

#include <poll.h>

#include <climits>

#include "device/DeviceLinkSettings.h"
#include "device/IExchangeGuard.h"
#include "device/NetSnmpLibrary.h"
#include "device/ValueToText.h"

namespace quorvant {

// BuildRequest casts pointers to OidComponents data to oid pointers, so both element types must
// have the same size.
static_assert(sizeof(oid) == sizeof(unsigned long), "OID components are passed through as is");

// Travels through the library as the callback's context pointer. SendGetAsync allocates it and
// deletes it when the send fails; after a successful send OnAsyncEvent deletes it at the final
// event.
struct CSnmpSession::PendingRequest {
    CSnmpSession* owner;
    AnswerHandler handler;
};

namespace {

SnmpAnswer AnswerFrom(const netsnmp_pdu* response)
{
    SnmpAnswer answer;
    answer.answered = true;
    answer.errorStatus = response->errstat;
    answer.errorIndex = response->errindex;
    for (const netsnmp_variable_list* binding = response->variables; binding != nullptr;
         binding = binding->next_variable) {
        answer.bindings.push_back(
            {OidComponents(binding->name, binding->name + binding->name_length), binding->type,
             ValueToText(*binding)});
    }
    if (answer.bindings.empty()) {
        // No binding to read: count the answer as refused.
        answer.errorStatus = answer.errorStatus != 0 ? answer.errorStatus : SNMP_ERR_GENERR;
    }
    return answer;
}

netsnmp_pdu* BuildRequest(int pduType, const std::vector<OidComponents>& names,
                          const SnmpSetValue* value)
{
    // A SET takes exactly one name because there is one value. The null result makes Exchange
    // return an unanswered answer and SendGetAsync return false.
    if (names.empty() || (value != nullptr && names.size() != 1)) {
        return nullptr;
    }
    netsnmp_pdu* pdu = snmp_pdu_create(pduType);
    if (pdu == nullptr) {
        return nullptr;
    }
    const OidComponents& name = names.front();
    const oid* components = reinterpret_cast<const oid*>(name.data());
    if (value == nullptr) {
        for (const OidComponents& each : names) {
            snmp_add_null_var(pdu, reinterpret_cast<const oid*>(each.data()), each.size());
        }
    } else if (value->isInteger) {
        const long integer = value->integer;
        snmp_pdu_add_variable(pdu, components, name.size(), ASN_INTEGER, &integer, sizeof integer);
    } else {
        snmp_pdu_add_variable(pdu, components, name.size(), ASN_OCTET_STR, value->octets.data(),
                              value->octets.size());
    }
    return pdu;
}

}  // namespace

// A response without bindings counts here too, even with error status 0, because AnswerFrom has
// turned that 0 into genErr.
bool SnmpAnswer::RefusedAsTooMany() const
{
    return answered && (errorStatus == SNMP_ERR_TOOBIG || errorStatus == SNMP_ERR_GENERR);
}

CSnmpSession::~CSnmpSession()
{
    Close();
}

bool CSnmpSession::Open(const std::string& peer, const std::string& community, int timeoutMs,
                        int retries, std::string& error)
{
    if (handle_ != nullptr) {
        error = "session already open";
        return false;
    }
    if (!(error = CommunityProblem(community)).empty()) {
        return false;
    }
    if (!NetSnmpLibrary::Initialise("quorvant")) {
        error = "cannot prepare a private directory for the SNMP library";
        return false;
    }
    netsnmp_session settings;
    snmp_sess_init(&settings);
    settings.version = SNMP_VERSION_1;
    // The session structure wants writable pointers, hence the local copies; snmp_sess_open
    // duplicates what it needs, so they may end with this call.
    std::string peerCopy = peer;
    std::string communityCopy = community;
    settings.peername = peerCopy.data();
    settings.community = reinterpret_cast<u_char*>(communityCopy.data());
    settings.community_len = communityCopy.size();
    // The library counts in microseconds: 1000 ms becomes 1000000.
    settings.timeout = static_cast<long>(timeoutMs) * 1000L;
    settings.retries = retries;
    handle_ = snmp_sess_open(&settings);
    if (handle_ == nullptr) {
        char* message = nullptr;
        int libraryError = 0;
        int systemError = 0;
        snmp_error(&settings, &systemError, &libraryError, &message);
        error = message != nullptr ? message : "cannot open the SNMP session";
        free(message);
        return false;
    }
    return true;
}

void CSnmpSession::Close()
{
    if (handle_ == nullptr) {
        return;
    }
    // Closing fires the callbacks of pending requests; they must only be released.
    closing_ = true;
    snmp_sess_close(handle_);
    closing_ = false;
    handle_ = nullptr;
    pendingCount_ = 0;
    finished_.clear();
    // A DispatchFinished further up the call stack sees the new number and skips its remaining
    // answers.
    ++generation_;
}

SnmpAnswer CSnmpSession::Get(const OidComponents& name)
{
    return Exchange(SNMP_MSG_GET, {name}, nullptr);
}

SnmpAnswer CSnmpSession::Get(const std::vector<OidComponents>& names)
{
    return Exchange(SNMP_MSG_GET, names, nullptr);
}

SnmpAnswer CSnmpSession::GetNext(const OidComponents& name)
{
    return Exchange(SNMP_MSG_GETNEXT, {name}, nullptr);
}

SnmpAnswer CSnmpSession::Set(const OidComponents& name, const SnmpSetValue& value)
{
    return Exchange(SNMP_MSG_SET, {name}, &value);
}

SnmpAnswer CSnmpSession::Exchange(int pduType, const std::vector<OidComponents>& names,
                                  const SnmpSetValue* value)
{
    // Answers to asynchronous requests that arrive meanwhile go to their own handlers, which
    // queue them; they are handed out at the next ProcessReadable or ProcessTimeouts, never
    // inside this call.
    if (handle_ == nullptr) {
        return {};
    }
    netsnmp_pdu* request = BuildRequest(pduType, names, value);
    if (request == nullptr) {
        return {};
    }
    // The request has not reached the library yet, so a refusal must free it here. EndExchange is
    // not called then; it pairs only with a BeginExchange that returned true.
    if (guard_ != nullptr && !guard_->BeginExchange()) {
        snmp_free_pdu(request);
        return {};
    }
    netsnmp_pdu* response = nullptr;
    // From here the library owns the request, whether or not the send works; only the response is
    // left to free.
    const int status = snmp_sess_synch_response(handle_, request, &response);
    if (guard_ != nullptr) {
        guard_->EndExchange();
    }
    SnmpAnswer answer;
    if (status == STAT_SUCCESS && response != nullptr) {
        answer = AnswerFrom(response);
    }
    if (response != nullptr) {
        snmp_free_pdu(response);
    }
    return answer;
}

bool CSnmpSession::SendGetAsync(const std::vector<OidComponents>& names, AnswerHandler handler)
{
    if (handle_ == nullptr) {
        return false;
    }
    netsnmp_pdu* request = BuildRequest(SNMP_MSG_GET, names, nullptr);
    if (request == nullptr) {
        return false;
    }
    auto* pending = new PendingRequest{this, std::move(handler)};
    // Unlike the synchronous call, a send that returns 0 leaves the request with the caller, so
    // both allocations are released here and the handler is never called.
    if (snmp_sess_async_send(handle_, request, &CSnmpSession::OnAsyncEvent, pending) == 0) {
        snmp_free_pdu(request);
        delete pending;
        return false;
    }
    ++pendingCount_;
    return true;
}

int CSnmpSession::OnAsyncEvent(int operation, snmp_session*, int, snmp_pdu* pdu, void* context)
{
    // The library reports each resend of a request as well; the request is still pending.
    if (operation == NETSNMP_CALLBACK_OP_RESEND) {
        return 1;
    }
    auto* pending = static_cast<PendingRequest*>(context);
    CSnmpSession* owner = pending->owner;
    --owner->pendingCount_;
    if (!owner->closing_) {
        // A timeout or send failure leaves the answer at its defaults, so the handler is still
        // called, with answered false.
        SnmpAnswer answer;
        if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu != nullptr) {
            answer = AnswerFrom(pdu);
        }
        owner->finished_.push_back({std::move(pending->handler), std::move(answer)});
    }
    delete pending;
    return 1;
}

int CSnmpSession::Socket() const
{
    if (handle_ == nullptr) {
        return -1;
    }
    const netsnmp_transport* transport = snmp_sess_transport(handle_);
    return transport != nullptr ? transport->sock : -1;
}

void CSnmpSession::ProcessReadable()
{
    const int socket = Socket();
    if (socket < 0) {
        return;
    }
    // A synchronous exchange may have taken the datagram the owner was told about; reading an
    // empty socket would wait for the next one.
    pollfd ready{socket, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) {
        DispatchFinished();
        return;
    }
    // The large set has room for descriptors at or above FD_SETSIZE, which a plain fd_set cannot
    // hold; its size is a count, hence socket + 1.
    netsnmp_large_fd_set readable;
    netsnmp_large_fd_set_init(&readable, socket + 1);
    NETSNMP_LARGE_FD_SET(socket, &readable);
    snmp_sess_read2(handle_, &readable);
    netsnmp_large_fd_set_cleanup(&readable);
    DispatchFinished();
}

void CSnmpSession::ProcessTimeouts()
{
    if (handle_ != nullptr) {
        snmp_sess_timeout(handle_);
    }
    DispatchFinished();
}

long CSnmpSession::MillisecondsToNextTimeout() const
{
    if (handle_ == nullptr) {
        return -1;
    }
    if (!finished_.empty()) {
        return 0;  // answers taken during a synchronous exchange wait to be handed out
    }
    if (pendingCount_ == 0) {
        return -1;
    }
    int descriptors = 0;
    netsnmp_large_fd_set readable;
    netsnmp_large_fd_set_init(&readable, Socket() + 1);
    // Dividing by 2000 keeps the later multiplication by 1000 within the range of long.
    timeval wait{LONG_MAX / 2000, 0};
    int block = 1;
    snmp_sess_select_info2(handle_, &descriptors, &readable, &wait, &block);
    netsnmp_large_fd_set_cleanup(&readable);
    if (block != 0) {
        return -1;
    }
    // Rounded up so that the owner does not wake before the deadline: 1500 microseconds give (1500
    // + 999) / 1000 = 2 ms, where plain division would give 1.
    return wait.tv_sec * 1000L + (wait.tv_usec + 999) / 1000;
}

void CSnmpSession::DispatchFinished()
{
    // Swapped out first because a handler may make a synchronous request, during which
    // OnAsyncEvent can append to finished_ and would invalidate this loop. Those new answers wait
    // for the next dispatch, and MillisecondsToNextTimeout reports 0 until then.
    std::vector<FinishedRequest> finished;
    finished.swap(finished_);
    const unsigned generation = generation_;
    for (FinishedRequest& request : finished) {
        // A handler may close the session; answers queued before that are then stale.
        if (generation_ != generation) {
            break;
        }
        request.handler(request.answer);
    }
}

}  // namespace quorvant
