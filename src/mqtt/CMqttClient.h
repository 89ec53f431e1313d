#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace quorvant::mqtt {

// How to reach a broker and what it publishes for us when we vanish.
struct MqttConnection {
    std::string url;       // mqtt://HOST[:PORT] or mqtts://HOST[:PORT]
    std::string clientId;  // empty: the library makes one
    // False: the broker keeps the subscriptions and queues QoS 1 messages for this client id
    // while it is away (needs a client id).
    bool cleanSession = true;
    std::string user;  // empty: no login
    std::string password;
    // TLS: the broker's certificate is always verified (chain and host name), against this CA
    // file, or against the system's store when it is empty.
    std::string caFile;
    std::string certFile;  // optional client certificate and its key
    std::string keyFile;
    std::string willTopic;  // empty: no last will
    std::string willPayload;
    bool willRetain = true;
    int keepAliveSeconds = 30;
    int reconnectMinSeconds = 1;  // back-off between attempts, doubling up to the maximum
    int reconnectMaxSeconds = 30;
};

// A client of one broker over libmosquitto, with its own network thread. It connects, keeps
// reconnecting with back-off while it runs, subscribes again after each reconnect and reports
// acknowledgements of QoS 1 publications by message id. Every call may come from any thread;
// the handlers run on the network thread and must not block. Errors come back as texts.
class CMqttClient {
public:
    using ConnectionHandler = std::function<void(bool connected, const std::string& text)>;
    using PublishedHandler = std::function<void(int messageId)>;
    using MessageHandler =
        std::function<void(const std::string& topic, const std::string& payload, bool retained)>;

    CMqttClient();
    ~CMqttClient();
    CMqttClient(const CMqttClient&) = delete;
    CMqttClient& operator=(const CMqttClient&) = delete;

    // Handlers are set before Start.
    void OnConnection(ConnectionHandler handler) { m_onConnection = std::move(handler); }
    void OnPublished(PublishedHandler handler) { m_onPublished = std::move(handler); }
    void OnMessage(MessageHandler handler) { m_onMessage = std::move(handler); }

    // Checks the settings and starts connecting in the background. False (with `why`) for a
    // setting that can never work: a bad address, an unreadable CA or certificate file.
    bool Start(const MqttConnection& connection, std::string* why);
    // Disconnects (the broker then does not publish the last will) and ends the thread.
    void Stop();

    // Hands a message to the library; refused ("not connected ...") while there is no connection,
    // so the caller keeps its own outbox. `messageId` is what OnPublished reports once the broker
    // acknowledged a QoS 1 message. QoS 1 messages in flight when a connection drops are sent
    // again by the library after the reconnect.
    bool Publish(const std::string& topic, const std::string& payload, int qos, bool retain,
                 int* messageId, std::string* why);
    // Subscribes now when connected (or at the first connection when called before Start) and
    // again after every reconnect.
    bool Subscribe(const std::string& topicFilter, int qos, std::string* why);

    bool IsConnected() const;
    // The last connection problem in words ("" while connected or before the first attempt).
    std::string LastError() const;
    // Host and port as given, for messages.
    std::string Endpoint() const;

private:
    static void ConnectCallback(mosquitto*, void* self, int result);
    static void DisconnectCallback(mosquitto*, void* self, int result);
    static void PublishCallback(mosquitto*, void* self, int messageId);
    static void MessageCallback(mosquitto*, void* self, const mosquitto_message* message);
    static void LogCallback(mosquitto*, void* self, int level, const char* text);

    bool Configure(const MqttConnection& connection, std::string* why);
    void Run();
    void Connected(int result);
    void Disconnected(int result);
    void ReportLost(const std::string& text);
    bool WaitBeforeRetry(int seconds);
    std::string ErrorText(int result) const;

    mosquitto* m_handle = nullptr;
    MqttConnection m_connection;
    std::string m_host;
    int m_port = 0;
    bool m_tls = false;
    ConnectionHandler m_onConnection;
    PublishedHandler m_onPublished;
    MessageHandler m_onMessage;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_connected = false;
    std::string m_lastError;
    std::string m_lastLibraryError;
    std::vector<std::pair<std::string, int>> m_subscriptions;
    std::thread m_thread;
};

}  // namespace quorvant::mqtt
