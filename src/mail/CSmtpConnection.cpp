/*
 * Hands one mail to an SMTP server through libcurl, or only tries the connection and login, and
 * turns the result into an outcome with a one-line reason. Prepare checks the settings and sets up
 * the handle, PerformWithin runs the exchange under a watchdog, and Run interprets what happened.
 * The callbacks share the Exchange object, which also owns what libcurl borrows, so it has to
 * outlive the handle. A stop from another thread comes through SmtpCancel, which shuts the sockets
 * down while libcurl goes on owning them.
 */
#include "mail/CSmtpConnection.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>

#include "core/RegularFile.h"
#include "mail/MailMessageBuilder.h"

namespace quorvant {

namespace {

// A transfer slower than this for this long is given up; large logs still have time to go.
constexpr long kLowSpeedBytesPerSecond = 1;
constexpr long kLowSpeedSeconds = 60;
constexpr std::uint16_t kImplicitTlsPort = 465;
constexpr std::string_view kAuthAccepted = "235";
// The QUIT that ends a connection waits no longer for its answer: the exchange is over by then.
constexpr long kQuitReplyMs = 2000;

const char* const kNoStartTls = "The server does not offer STARTTLS";
const char* const kNoStartTlsForPassword =
    "The server does not offer STARTTLS; the password is not sent without encryption";

bool ImplicitTls(const SmtpServer& server)
{
    // In Auto mode port 465 speaks TLS from the first byte, while a port such as 587 starts in
    // clear and may change over with STARTTLS.
    const SmtpTlsMode mode = server.transport.tlsMode;
    return mode == SmtpTlsMode::Implicit ||
           (mode == SmtpTlsMode::Auto && server.port == kImplicitTlsPort);
}

// Credentials cross the network only encrypted, unless the user turned that off.
bool TlsRequired(const SmtpServer& server)
{
    return server.transport.tlsMode == SmtpTlsMode::StartTls ||
           (server.HasCredentials() && server.transport.requireTls);
}

curl_usessl StartTlsUse(const SmtpServer& server)
{
    if (server.transport.tlsMode == SmtpTlsMode::None) {
        return CURLUSESSL_NONE;
    }
    // CURLUSESSL_TRY goes on in clear when the server offers no STARTTLS; CURLUSESSL_ALL fails
    // with CURLE_USE_SSL_FAILED, which Run puts into words.
    return TlsRequired(server) ? CURLUSESSL_ALL : CURLUSESSL_TRY;
}

// The server's address as a URL; the host is checked by libcurl's URL parser, so no text of the
// setting can add a path, a user or another scheme.
bool ServerUrl(const SmtpServer& server, std::string& url)
{
    CURLU* parts = curl_url();
    if (parts == nullptr) {
        return false;
    }
    const std::string port = std::to_string(server.port);
    const char* scheme = ImplicitTls(server) ? "smtps" : "smtp";
    bool built = curl_url_set(parts, CURLUPART_SCHEME, scheme, 0) == CURLUE_OK &&
                 curl_url_set(parts, CURLUPART_HOST, server.host.c_str(), 0) == CURLUE_OK &&
                 curl_url_set(parts, CURLUPART_PORT, port.c_str(), 0) == CURLUE_OK;
    char* text = nullptr;
    built = built && curl_url_get(parts, CURLUPART_URL, &text, 0) == CURLUE_OK;
    if (built) {
        url = text;
    }
    // Reached on failure as well: text is then still null, which curl_free accepts.
    curl_free(text);
    curl_url_cleanup(parts);
    return built;
}

SmtpOutcome::Kind KindOf(CURLcode code)
{
    // Refused also covers lines that broke and timeouts, even one while connecting, which libcurl
    // reports with the same code. The default takes in name lookup, connection and certificate
    // failures.
    switch (code) {
        case CURLE_LOGIN_DENIED:
            return SmtpOutcome::Kind::AuthenticationFailed;
        case CURLE_USE_SSL_FAILED:
            return SmtpOutcome::Kind::TlsUnavailable;
        case CURLE_ABORTED_BY_CALLBACK:
            return SmtpOutcome::Kind::Aborted;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_UPLOAD_FAILED:
        case CURLE_READ_ERROR:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_SEND_FAIL_REWIND:
        case CURLE_FILESIZE_EXCEEDED:
            return SmtpOutcome::Kind::Refused;
        default:
            return SmtpOutcome::Kind::NoConnection;
    }
}

constexpr std::size_t kLongestServerAnswer = 200;

// A server's reply line as one line of plain text, control characters dropped, kept short.
std::string PlainLine(std::string_view line)
{
    std::string text;
    for (char c : line) {
        // Drops the line end that closes each reply, too. Bytes from 0x80 up are kept as they
        // came.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            text += c;
        }
    }
    if (text.size() > kLongestServerAnswer) {
        text.resize(kLongestServerAnswer);
        text += "...";
    }
    return text;
}

// One line for the user: libcurl's detail when it gave one, else the code's text, followed by
// the server's own refusal when it sent one ("535 5.7.8 Authentication credentials invalid").
std::string Reason(CURLcode code, const char* detail, const std::string& serverAnswer)
{
    // The detail buffer starts out empty and stays so when libcurl has nothing to add to the code.
    std::string text = PlainLine(detail[0] != '\0' ? detail : curl_easy_strerror(code));
    if (!serverAnswer.empty()) {
        text += " (the server answered: " + serverAnswer + ")";
    }
    return text;
}

// A reply that refuses: a 4xx or 5xx code.
bool IsRefusal(std::string_view reply)
{
    // "535 5.7.8" refuses and "250 OK" does not; the digit checks keep out text that merely begins
    // with a 4 or 5.
    return reply.size() >= 3 && (reply[0] == '4' || reply[0] == '5') &&
           std::isdigit(static_cast<unsigned char>(reply[1])) != 0 &&
           std::isdigit(static_cast<unsigned char>(reply[2])) != 0;
}

// Base64 takes four bytes for three, with line ends.
std::size_t WireSize(const MailMessage& mail)
{
    // An estimate that only stretches Send's deadline. An attachment of 3000 bytes counts as 4000
    // + 4 + 78 = 4082.
    return mail.body.size() + (mail.hasAttachment ? mail.attachmentBytes.size() / 3 * 4 + 4 +
                                                        mail.attachmentBytes.size() / 38
                                                  : 0);
}

}  // namespace

void SmtpCancel::Cancel()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // The flag stays up until Reset, so Progress also stops an exchange whose socket is attached
    // after the cancel.
    m_cancelled = true;
    // The sockets are shut down, not closed: that wakes a blocked wait, while the descriptor stays
    // libcurl's to close through CloseSocket.
    for (const int socket : m_sockets) {
        ::shutdown(socket, SHUT_RDWR);
    }
}

void SmtpCancel::Reset()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_cancelled = false;
}

bool SmtpCancel::Cancelled() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_cancelled;
}

void SmtpCancel::Attach(int socket)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // A list, because libcurl may have several connection attempts open at once, for instance over
    // IPv6 and IPv4.
    m_sockets.push_back(socket);
    if (m_cancelled) {
        ::shutdown(socket, SHUT_RDWR);
    }
}

void SmtpCancel::Detach(int socket)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    std::erase(m_sockets, socket);
}

// All that one exchange needs, used for a single run. The callbacks receive its address, so it can
// be neither copied nor moved.
struct CSmtpConnection::Exchange {
    Exchange() : curl(curl_easy_init()) {}
    ~Exchange()
    {
        curl_mime_free(mime);
        curl_slist_free_all(recipients);
        curl_slist_free_all(headers);
        curl_slist_free_all(attachmentHeaders);
        // Null after PerformWithin, which cleans the handle up itself; still set when Prepare gave
        // up before the exchange.
        if (curl != nullptr) {
            curl_easy_cleanup(curl);
        }
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // Watches the server's replies for the one that accepts the credentials. The commands sent
    // are never looked at: they carry the credentials.
    static int Watch(CURL*, curl_infotype type, char* data, size_t size, void* self)
    {
        auto* exchange = static_cast<Exchange*>(self);
        if (type != CURLINFO_HEADER_IN) {
            return 0;
        }
        const std::string_view reply(data, size);
        if (reply.starts_with(kAuthAccepted)) {
            exchange->authAccepted = true;
        }
        if (IsRefusal(reply)) {
            // A later refusal replaces an earlier one. The text reaches the user only if the
            // exchange as a whole fails.
            exchange->serverAnswer = PlainLine(reply);
        }
        return 0;
    }

    // Hands out the mail text. Reached only after the server took MAIL FROM and RCPT TO, and
    // before any of the mail itself goes out: a server that skipped authentication gets
    // nothing.
    static size_t ReadText(char* buffer, size_t size, size_t count, void* self)
    {
        auto* exchange = static_cast<Exchange*>(self);
        if (exchange->needsAuthentication && !exchange->authAccepted) {
            exchange->skippedAuthentication = true;
            // Makes libcurl end with CURLE_ABORTED_BY_CALLBACK. Run looks at skippedAuthentication
            // before the code, or this would pass for a program that is closing and the mail would
            // not be retried.
            return CURL_READFUNC_ABORT;
        }
        const std::string& text = *exchange->text;
        // With a body of 10 bytes and 8 already given, 2 are left; the next call gives 0, which
        // tells libcurl that the text is complete.
        const size_t length = std::min(size * count, text.size() - exchange->textOffset);
        std::copy_n(text.data() + exchange->textOffset, length, buffer);
        exchange->textOffset += length;
        return length;
    }

    static int SeekText(void* self, curl_off_t offset, int origin)
    {
        auto* exchange = static_cast<Exchange*>(self);
        // libcurl seeks when it has to send the text again. Only positions counted from the start
        // are taken, the very end included.
        if (origin != SEEK_SET || offset < 0 ||
            static_cast<size_t>(offset) > exchange->text->size()) {
            return CURL_SEEKFUNC_CANTSEEK;
        }
        exchange->textOffset = static_cast<size_t>(offset);
        return CURL_SEEKFUNC_OK;
    }

    // Breaks off when the program is closing. The connection is shut down first, so that the
    // QUIT libcurl still sends cannot wait for a server that stopped answering.
    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* exchange = static_cast<Exchange*>(self);
        if ((exchange->abort && exchange->abort()) ||
            (exchange->cancel != nullptr && exchange->cancel->Cancelled())) {
            // Set for a stop from outside only. When the watchdog cut the line, this stays false
            // and Run reports the deadline instead.
            exchange->cancelled = true;
            exchange->line.Cancel();
        }
        // A nonzero result makes libcurl abandon the transfer.
        return exchange->line.Cancelled() ? 1 : 0;
    }

    static curl_socket_t OpenSocket(void* self, curlsocktype, curl_sockaddr* address)
    {
        auto* exchange = static_cast<Exchange*>(self);
        const int socket =
            ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket < 0) {
            return CURL_SOCKET_BAD;
        }
        // Registered twice: the exchange's own line serves the deadline, the shared cancel serves
        // a stop from another thread.
        exchange->line.Attach(socket);
        if (exchange->cancel != nullptr) {
            exchange->cancel->Attach(socket);
        }
        return socket;
    }

    static int CloseSocket(void* self, curl_socket_t socket)
    {
        auto* exchange = static_cast<Exchange*>(self);
        if (exchange->cancel != nullptr) {
            // Both lists must forget the descriptor before it is closed. Its number can be given
            // out again at once, and a Cancel would then shut down a stranger's socket.
            exchange->cancel->Detach(socket);
        }
        exchange->line.Detach(socket);
        return ::close(socket);
    }

    // Runs the whole exchange, the closing QUIT included, under its deadline: a watchdog cuts
    // the connection when it passes, whatever libcurl is waiting for then. Once the exchange
    // proper is over, the QUIT has kQuitReplyMs at most.
    CURLcode PerformWithin(long deadlineMs)
    {
        std::mutex lock;
        std::condition_variable changed;
        bool over = false;
        bool performing = true;
        auto cutAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> wait(lock);
            // cutAt is read afresh on each pass, so the shorter time set after the transfer takes
            // effect as soon as the notification arrives.
            while (!over && std::chrono::steady_clock::now() < cutAt) {
                changed.wait_until(wait, cutAt);
            }
            if (!over) {
                // Once the transfer is over only the QUIT can be late, and that must not count as
                // a missed deadline.
                deadlinePassed = performing;
                line.Cancel();
            }
        });
        const CURLcode code = curl_easy_perform(curl);
        {
            const std::lock_guard<std::mutex> guard(lock);
            performing = false;
            // The time is only ever shortened: with 30 s left the QUIT gets 2 s, with 1 s left it
            // keeps that 1 s.
            cutAt = std::min(
                cutAt, std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuitReplyMs));
        }
        changed.notify_all();
        // Comes before over is set, so the watchdog still guards the wait for the answer.
        curl_easy_cleanup(curl);  // sends QUIT
        curl = nullptr;
        {
            const std::lock_guard<std::mutex> guard(lock);
            over = true;
        }
        changed.notify_all();
        // The watchdog uses this function's locals by reference, so it has to end before they do.
        watchdog.join();
        return code;
    }

    CURL* curl;
    curl_slist* recipients = nullptr;
    curl_slist* headers = nullptr;
    curl_slist* attachmentHeaders = nullptr;
    curl_mime* mime = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    bool authAccepted = false;
    std::string serverAnswer;  // the last refusal the server sent
    bool needsAuthentication = false;
    bool skippedAuthentication = false;
    // Borrowed from the mail given to Send, which therefore has to live until Run returns.
    const std::string* text = nullptr;
    size_t textOffset = 0;
    AbortCheck abort;
    SmtpCancel* cancel = nullptr;
    SmtpCancel line;  // this exchange's own connection, cut at the deadline
    long deadlineMs = 0;
    // Atomic because the watchdog thread writes it; cancelled can be plain, as Progress runs on
    // the thread that performs the exchange.
    std::atomic<bool> deadlinePassed{false};
    bool cancelled = false;
};

CSmtpConnection::CSmtpConnection(SmtpServer server, AbortCheck abort, SmtpDeadlines deadlines,
                                 SmtpCancel* cancel)
    : m_server(std::move(server)),
      m_abort(std::move(abort)),
      m_deadlines(deadlines),
      m_cancel(cancel)
{
    InitLibrary();
}

void CSmtpConnection::InitLibrary()
{
    // Both the constructor and CEmailNotifier call this; the flag lets the setup run once per
    // process.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool CSmtpConnection::Prepare(Exchange& exchange, std::string& reason) const
{
    std::string url;
    if (exchange.curl == nullptr) {
        reason = "libcurl could not be started";
        return false;
    }
    if (!ServerUrl(m_server, url)) {
        reason = "the SMTP server name is not a valid host name";
        return false;
    }
    if (m_server.HasCredentials() && (m_server.user.empty() || m_server.password.empty())) {
        reason = "the user name and the password must both be set";
        return false;
    }
    // Caught before any connection is made: StartTlsUse gives CURLUSESSL_NONE for this mode, so
    // libcurl would log in without encryption.
    if (m_server.HasCredentials() && m_server.transport.requireTls &&
        m_server.transport.tlsMode == SmtpTlsMode::None) {
        reason = "TLS is turned off, but the password may only be sent encrypted";
        return false;
    }
    if (!IsRegularOrMissing(m_server.transport.caFile)) {
        reason = "the CA certificate file " + m_server.transport.caFile + " is not a regular file";
        return false;
    }
    CURL* curl = exchange.curl;
    exchange.abort = m_abort;
    exchange.cancel = m_cancel;
    // libcurl copies string options, so the local url may go when this method returns.
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which do not mix with a program of
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, exchange.error);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, m_deadlines.connectMs);
    // The option takes whole seconds, so the time is rounded up: 2500 ms becomes 3 s, and 0 still
    // gives 1 s.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     std::max(1L, (m_deadlines.replyMs + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &Exchange::OpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &Exchange::CloseSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(StartTlsUse(m_server)));
    // The certificate must come from a known authority and name this very host; a server with a
    // private one needs its authority in caFile.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_server.transport.caFile.empty()) {
        // Taken beside the system's certificate folder, which stays in force.
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_server.transport.caFile.c_str());
    }
    if (m_server.HasCredentials()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_server.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_server.password.c_str());
    }
    // Without verbose mode libcurl does not call Watch, authAccepted would stay false and every
    // mail with credentials would be held back.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Exchange::Watch);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &exchange);
    // Progress is called only when this is 0. Without it neither the abort check nor the cancel
    // flag would be looked at during the exchange.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Exchange::Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
    return true;
}

SmtpOutcome CSmtpConnection::Run(Exchange& exchange) const
{
    exchange.needsAuthentication = m_server.HasCredentials();
    const CURLcode code = exchange.PerformWithin(exchange.deadlineMs);
    // A mail the server took counts as sent, even when its QUIT went unanswered.
    if (code != CURLE_OK && exchange.cancelled) {
        return {SmtpOutcome::Kind::Aborted, "the program ended before the server took the mail"};
    }
    if (code != CURLE_OK && exchange.deadlinePassed) {
        return {SmtpOutcome::Kind::Refused, "the server did not finish the exchange within " +
                                                std::to_string((exchange.deadlineMs + 999) / 1000) +
                                                " s"};
    }
    // The second half serves Connect above all: it sends no text, so ReadText never gets to notice
    // a login that did not happen.
    if (exchange.skippedAuthentication ||
        (code == CURLE_OK && exchange.needsAuthentication && !exchange.authAccepted)) {
        return {SmtpOutcome::Kind::AuthenticationFailed,
                "the server did not offer authentication, so the credentials were not used"};
    }
    if (code == CURLE_USE_SSL_FAILED) {
        return {SmtpOutcome::Kind::TlsUnavailable,
                m_server.HasCredentials() ? kNoStartTlsForPassword : kNoStartTls};
    }
    if (code != CURLE_OK) {
        return {KindOf(code), Reason(code, exchange.error, exchange.serverAnswer)};
    }
    return {};
}

SmtpOutcome CSmtpConnection::Connect()
{
    Exchange exchange;
    std::string reason;
    if (!Prepare(exchange, reason)) {
        // Settings that cannot work are reported as NoConnection too, before any socket is opened.
        return {SmtpOutcome::Kind::NoConnection, reason};
    }
    // libcurl stops after the connection, TLS and login, so no mail is handed over.
    curl_easy_setopt(exchange.curl, CURLOPT_CONNECT_ONLY, 1L);
    exchange.deadlineMs = m_deadlines.exchangeMs;
    return Run(exchange);
}

SmtpOutcome CSmtpConnection::Send(const MailMessage& mail)
{
    Exchange exchange;
    std::string reason;
    if (!Prepare(exchange, reason)) {
        return {SmtpOutcome::Kind::NoConnection, reason};
    }
    CURL* curl = exchange.curl;
    // The server delivers by this envelope; the header lines set below are what the reader sees,
    // and the two are passed on independently.
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mail.envelopeFrom.c_str());
    for (const std::string& recipient : mail.envelopeRecipients) {
        exchange.recipients = curl_slist_append(exchange.recipients, recipient.c_str());
    }
    // libcurl keeps only the pointer to such a list, so the Exchange holds it until the handle is
    // gone.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, exchange.recipients);
    for (const std::string& header : mail.headers) {
        exchange.headers = curl_slist_append(exchange.headers, header.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, exchange.headers);

    exchange.mime = curl_mime_init(curl);
    curl_mimepart* text = curl_mime_addpart(exchange.mime);
    exchange.text = &mail.body;
    // Supplied through a callback rather than as data, so that ReadText can check the login before
    // the first byte leaves.
    curl_mime_data_cb(text, static_cast<curl_off_t>(mail.body.size()), &Exchange::ReadText,
                      &Exchange::SeekText, nullptr, &exchange);
    // Nothing is converted here: the body has to be in Windows-1252 already.
    curl_mime_type(text, "text/plain; charset=windows-1252");
    curl_mime_encoder(text, "quoted-printable");
    if (mail.hasAttachment) {
        curl_mimepart* file = curl_mime_addpart(exchange.mime);
        // libcurl takes its own copy, so a large log is in memory twice while it is sent.
        curl_mime_data(file, mail.attachmentBytes.data(), mail.attachmentBytes.size());
        curl_mime_type(file, "application/octet-stream");
        // Given whole, so that a name beyond ASCII reaches the reader in a form it decodes.
        exchange.attachmentHeaders = curl_slist_append(
            exchange.attachmentHeaders, AttachmentDisposition(mail.attachmentName).c_str());
        // The 0 leaves the list with the Exchange, whose destructor frees it.
        curl_mime_headers(file, exchange.attachmentHeaders, 0);
        curl_mime_encoder(file, "base64");
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, exchange.mime);
    // The deadline grows with the mail: at 1000 bytes per second, 60000 bytes add 60 s. The lower
    // bound of 1 avoids a division by zero.
    exchange.deadlineMs =
        m_deadlines.exchangeMs + static_cast<long>(WireSize(mail) * 1000 /
                                                   static_cast<std::size_t>(std::max(
                                                       1L, m_deadlines.slowestBytesPerSecond)));
    return Run(exchange);
}

}  // namespace quorvant
