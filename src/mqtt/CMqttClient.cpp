/*
 * Keeps one libmosquitto connection alive from a thread of its own. Start checks and applies the
 * settings, then leaves the handle to Run, which drives the library's loop until it returns an
 * error, reports that, waits and tries again. The library calls back from inside that loop and
 * finds its way to the object through the pointer given when the handle was made. The stop flag,
 * connection flag, subscription list and last error are shared with calling threads through
 * m_mutex, which is released before an owner's handler is called.
 */
#include "mqtt/CMqttClient.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "core/RegularFile.h"
#include "mqtt/MqttUrl.h"

namespace quorvant::mqtt {

namespace {

// Run looks at the stop flag between loop calls, so on an idle connection this bounds how long
// Stop waits for the thread.
constexpr int kLoopTimeoutMs = 200;
// Used for the last will only; Publish and Subscribe take their own QoS from the caller.
constexpr int kQos = 1;

void InitialiseLibraryOnce()
{
    // Several clients may be constructed, also at the same time, but the library's global set-up
    // must run once and be complete before a handle is made.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// Returns false so that a failing check can store its text and leave in one statement; callers
// that do not want the text pass null.
bool Fail(std::string* why, const std::string& text)
{
    if (why != nullptr) {
        *why = text;
    }
    return false;
}

// The file must exist and be readable now; the library would only say "invalid argument".
bool CheckReadable(const std::string& path, const char* what, std::string* why)
{
    if (!IsRegularFile(path)) {
        return Fail(why, std::string(what) + " \"" + path + "\" is not a readable file");
    }
    return true;
}

}  // namespace

CMqttClient::CMqttClient()
{
    InitialiseLibraryOnce();
}

CMqttClient::~CMqttClient()
{
    // The network thread uses the handle, so it has to be joined before the handle is destroyed.
    Stop();
    if (m_handle != nullptr) {
        mosquitto_destroy(m_handle);
    }
}

bool CMqttClient::Start(const MqttConnection& connection, std::string* why)
{
    // The thread stays joinable until Stop has joined it, so a second Start needs a Stop in
    // between even if Run has already returned.
    if (m_thread.joinable()) {
        return Fail(why, "the MQTT client is already running");
    }
    MqttUrl url;
    if (!ParseMqttUrl(connection.url, &url, why)) {
        return false;
    }
    m_connection = connection;
    m_host = url.host;
    m_port = url.port;
    m_tls = url.tls;
    if (m_handle != nullptr) {
        mosquitto_destroy(m_handle);
    }
    if (!connection.cleanSession && connection.clientId.empty()) {
        return Fail(why, "a kept session needs a client id");
    }
    // The last argument comes back as `self` in the static callbacks, which cast it to this
    // object. That is why the client can be neither copied nor moved while a handle exists.
    m_handle = mosquitto_new(connection.clientId.empty() ? nullptr : connection.clientId.c_str(),
                             connection.cleanSession, this);
    if (m_handle == nullptr) {
        return Fail(why, "cannot create an MQTT client: " + std::string(std::strerror(errno)));
    }
    if (!Configure(connection, why)) {
        mosquitto_destroy(m_handle);
        m_handle = nullptr;
        return false;
    }
    {
        // An earlier Stop leaves m_stopping set, and Run would end at its first check; the reset
        // therefore comes before the thread is created.
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        m_connected = false;
        m_lastError.clear();
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

bool CMqttClient::Configure(const MqttConnection& connection, std::string* why)
{
    // Other threads publish and subscribe while Run drives mosquitto_loop itself. The library is
    // not told of such a thread unless it had started it, so it is told here.
    mosquitto_threaded_set(m_handle, true);
    mosquitto_connect_callback_set(m_handle, &CMqttClient::ConnectCallback);
    mosquitto_disconnect_callback_set(m_handle, &CMqttClient::DisconnectCallback);
    mosquitto_publish_callback_set(m_handle, &CMqttClient::PublishCallback);
    mosquitto_message_callback_set(m_handle, &CMqttClient::MessageCallback);
    mosquitto_log_callback_set(m_handle, &CMqttClient::LogCallback);
    if (!connection.user.empty() &&
        mosquitto_username_pw_set(m_handle, connection.user.c_str(), connection.password.c_str()) !=
            MOSQ_ERR_SUCCESS) {
        return Fail(why, "the MQTT user name or password is not valid UTF-8");
    }
    if (!connection.willTopic.empty() &&
        mosquitto_will_set(
            m_handle, connection.willTopic.c_str(), static_cast<int>(connection.willPayload.size()),
            connection.willPayload.data(), kQos, connection.willRetain) != MOSQ_ERR_SUCCESS) {
        return Fail(why, "the last will topic \"" + connection.willTopic + "\" is not valid");
    }
    const bool clientCertificate = !connection.certFile.empty() || !connection.keyFile.empty();
    if (!m_tls) {
        if (!connection.caFile.empty() || clientCertificate) {
            return Fail(why, "a CA file or client certificate needs a mqtts:// broker address");
        }
        return true;
    }
    if (clientCertificate && (connection.certFile.empty() || connection.keyFile.empty())) {
        return Fail(why, "a client certificate needs both its certificate and its key file");
    }
    if (!connection.caFile.empty() && !CheckReadable(connection.caFile, "the CA file", why)) {
        return false;
    }
    if (clientCertificate && (!CheckReadable(connection.certFile, "the certificate", why) ||
                              !CheckReadable(connection.keyFile, "the key file", why))) {
        return false;
    }
    if (connection.caFile.empty()) {
        mosquitto_int_option(m_handle, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    }
    // With neither a CA file nor a client certificate this is skipped, and the system store option
    // set above is what turns TLS on.
    if (!connection.caFile.empty() || clientCertificate) {
        // The library wants a CA file or folder with a client certificate; the system's folder
        // stands in when the system store is used.
        const char* caFile = connection.caFile.empty() ? nullptr : connection.caFile.c_str();
        const char* caPath = connection.caFile.empty() ? "/etc/ssl/certs" : nullptr;
        const int result = mosquitto_tls_set(
            m_handle, caFile, caPath, clientCertificate ? connection.certFile.c_str() : nullptr,
            clientCertificate ? connection.keyFile.c_str() : nullptr, nullptr);
        if (result != MOSQ_ERR_SUCCESS) {
            return Fail(why, "the TLS files cannot be used: " + ErrorText(result));
        }
    }
    // Chain and host name are checked; there is no way to turn that off here.
    mosquitto_tls_opts_set(m_handle, 1, nullptr, nullptr);
    mosquitto_tls_insecure_set(m_handle, false);
    return true;
}

void CMqttClient::Stop()
{
    {
        // The flag changes under the mutex that WaitBeforeRetry waits with, so the wake-up cannot
        // fall between its check and its sleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CMqttClient::Run()
{
    // At least one second, so a setting of zero or less cannot turn the retries into a busy loop.
    int delay = std::max(1, m_connection.reconnectMinSeconds);
    int result =
        mosquitto_connect_async(m_handle, m_host.c_str(), m_port, m_connection.keepAliveSeconds);
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                break;
            }
        }
        // `result` steers the loop: success means keep driving the connection, anything else means
        // report, wait and reconnect. A failed first connect takes the same path as a connection
        // lost later.
        if (result == MOSQ_ERR_SUCCESS) {
            result = mosquitto_loop(m_handle, kLoopTimeoutMs, 1);
            // The back-off is reset only once the broker has accepted the login, not when the
            // socket opens. A broker that keeps refusing is thus asked less and less often.
            if (IsConnected()) {
                delay = std::max(1, m_connection.reconnectMinSeconds);
            }
            continue;
        }
        ReportLost(ErrorText(result));
        if (!WaitBeforeRetry(delay)) {
            break;
        }
        // With 1 and 30 seconds the waits are 1, 2, 4, 8, 16, 30, 30. The inner max keeps a
        // minimum above the maximum from shrinking: 60 and 30 stay at 60.
        delay = std::min(delay * 2, std::max(delay, m_connection.reconnectMaxSeconds));
        // Cleared before the new attempt, so that a TLS failure is not explained with a reason
        // left from an earlier one.
        m_lastLibraryError.clear();
        result = mosquitto_reconnect_async(m_handle);
    }
    // Leaving with a proper DISCONNECT keeps the broker from publishing the last will. Ten rounds
    // of 50 ms give it about half a second; Disconnected ends the wait early by clearing the flag.
    if (IsConnected()) {
        mosquitto_disconnect(m_handle);
        // The DISCONNECT goes out on this thread's loop.
        for (int round = 0; round < 10 && IsConnected(); ++round) {
            if (mosquitto_loop(m_handle, 50, 1) != MOSQ_ERR_SUCCESS) {
                break;
            }
        }
    }
    std::lock_guard lock(m_mutex);
    m_connected = false;
}

bool CMqttClient::WaitBeforeRetry(int seconds)
{
    std::unique_lock lock(m_mutex);
    // wait_for returns the predicate's value: true when stopping, false when the time ran out.
    // Negated, true means go on and retry.
    return !m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stopping; });
}

void CMqttClient::ReportLost(const std::string& text)
{
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        m_connected = false;
        // Retries that fail for the same reason reach the handler once, not at each attempt. The
        // handler runs after the lock is released, as it may call IsConnected or LastError, which
        // take the same mutex.
        changed = text != m_lastError;
        m_lastError = text;
    }
    if (changed && m_onConnection) {
        m_onConnection(false, text);
    }
}

std::string CMqttClient::ErrorText(int result) const
{
    const std::string where = Endpoint();
    switch (result) {
        case MOSQ_ERR_ERRNO:
            return "cannot reach the broker " + where + ": " + std::strerror(errno);
        case MOSQ_ERR_EAI:
            return "cannot find the broker host \"" + m_host + "\"";
        case MOSQ_ERR_CONN_LOST:
        case MOSQ_ERR_NO_CONN:
            return "lost the connection to the broker " + where;
        case MOSQ_ERR_TLS: {
            // Only the part after the last colon is shown: "error:routines:certificate verify
            // failed" becomes "certificate verify failed".
            std::string reason = m_lastLibraryError;
            const std::size_t colon = reason.rfind(':');
            if (colon != std::string::npos) {
                reason = reason.substr(colon + 1);
            }
            return "TLS with the broker " + where + " failed" +
                   (reason.empty() ? std::string() : ": " + reason);
        }
        case MOSQ_ERR_CONN_REFUSED:
        case MOSQ_ERR_AUTH:
            // Connected has already stored the broker's own reason by now. Returning that same
            // text also makes ReportLost see no change, so a refusal is not reported twice.
            return m_lastError.empty() ? "the broker " + where + " refused the connection"
                                       : m_lastError;
        default:
            return "MQTT error with the broker " + where + ": " + mosquitto_strerror(result);
    }
}

void CMqttClient::Connected(int result)
{
    if (result != 0) {
        const std::string text = "the broker " + Endpoint() +
                                 " refused the connection: " + mosquitto_connack_string(result);
        ReportLost(text);
        return;
    }
    std::vector<std::pair<std::string, int>> subscriptions;
    {
        std::lock_guard lock(m_mutex);
        m_connected = true;
        m_lastError.clear();
        // Copied in the same locked step that sets m_connected. A filter added by Subscribe is
        // then either in this copy or sent by Subscribe itself, never missed.
        subscriptions = m_subscriptions;
    }
    for (const auto& [filter, qos] : subscriptions) {
        mosquitto_subscribe(m_handle, nullptr, filter.c_str(), qos);
    }
    if (m_onConnection) {
        m_onConnection(true, "connected to the broker " + Endpoint());
    }
}

void CMqttClient::Disconnected(int result)
{
    std::lock_guard lock(m_mutex);
    m_connected = false;
    // Zero means the disconnect was asked for. For other results the text is left to Run, which
    // gets the error from the loop and passes it to ReportLost.
    if (result == 0) {
        m_lastError = "disconnected from the broker " + Endpoint();
    }
}

bool CMqttClient::Publish(const std::string& topic, const std::string& payload, int qos,
                          bool retain, int* messageId, std::string* why)
{
    if (m_handle == nullptr) {
        return Fail(why, "the MQTT client is not started");
    }
    int id = 0;
    // The acknowledgement arrives on the network thread and may reach the published handler before
    // the caller has looked at the id.
    const int result =
        mosquitto_publish(m_handle, &id, topic.c_str(), static_cast<int>(payload.size()),
                          payload.data(), qos, retain);
    if (result != MOSQ_ERR_SUCCESS) {
        return Fail(why, result == MOSQ_ERR_NO_CONN ? "not connected to the broker " + Endpoint()
                                                    : "cannot publish on \"" + topic +
                                                          "\": " + mosquitto_strerror(result));
    }
    if (messageId != nullptr) {
        *messageId = id;
    }
    return true;
}

bool CMqttClient::Subscribe(const std::string& topicFilter, int qos, std::string* why)
{
    bool connected = false;
    {
        std::lock_guard lock(m_mutex);
        m_subscriptions.emplace_back(topicFilter, qos);
        connected = m_connected;
    }
    if (connected) {
        const int result = mosquitto_subscribe(m_handle, nullptr, topicFilter.c_str(), qos);
        // A connection lost in the meantime is no failure, since the filter is already stored and
        // goes out with the next connect.
        if (result != MOSQ_ERR_SUCCESS && result != MOSQ_ERR_NO_CONN) {
            return Fail(
                why, "cannot subscribe to \"" + topicFilter + "\": " + mosquitto_strerror(result));
        }
    }
    return true;
}

bool CMqttClient::IsConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_connected;
}

std::string CMqttClient::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

std::string CMqttClient::Endpoint() const
{
    // An IPv6 host is bracketed to keep its colons apart from the port's: "::1" and 1883 give
    // "[::1]:1883".
    const bool ipv6 = m_host.find(':') != std::string::npos;
    return (ipv6 ? "[" + m_host + "]" : m_host) + ":" + std::to_string(m_port);
}

void CMqttClient::ConnectCallback(mosquitto*, void* self, int result)
{
    static_cast<CMqttClient*>(self)->Connected(result);
}

void CMqttClient::DisconnectCallback(mosquitto*, void* self, int result)
{
    static_cast<CMqttClient*>(self)->Disconnected(result);
}

void CMqttClient::PublishCallback(mosquitto*, void* self, int messageId)
{
    auto* client = static_cast<CMqttClient*>(self);
    if (client->m_onPublished) {
        client->m_onPublished(messageId);
    }
}

void CMqttClient::MessageCallback(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* client = static_cast<CMqttClient*>(self);
    if (client->m_onMessage && message != nullptr && message->topic != nullptr) {
        // Copied because the library frees the message after the callback. The max keeps a
        // negative length from turning into a huge size.
        const std::string payload(static_cast<const char*>(message->payload),
                                  static_cast<std::size_t>(std::max(0, message->payloadlen)));
        client->m_onMessage(message->topic, payload, message->retain);
    }
}

void CMqttClient::LogCallback(mosquitto*, void* self, int level, const char* text)
{
    // Only the library's own error lines are kept: they carry the TLS reason.
    if (level == MOSQ_LOG_ERR && text != nullptr) {
        static_cast<CMqttClient*>(self)->m_lastLibraryError = text;
    }
}

}  // namespace quorvant::mqtt
