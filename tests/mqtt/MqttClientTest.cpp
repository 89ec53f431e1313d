#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "MessageCollector.h"
#include "MosquittoBroker.h"
#include "mqtt/CMqttClient.h"

namespace quorvant::mqtt {
namespace {

using test::MessageCollector;
using test::MosquittoBroker;

// A publishing client that remembers which message ids the broker acknowledged.
class AckedPublisher {
public:
    AckedPublisher()
    {
        m_client.OnPublished([this](int id) {
            std::lock_guard lock(m_mutex);
            m_acked.insert(id);
        });
        m_client.OnConnection([this](bool connected, const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_connected = connected;
            m_texts.push_back(text);
        });
    }
    bool Start(const MqttConnection& connection) { return m_client.Start(connection, &m_why); }
    bool AwaitState(bool connected, int seconds)
    {
        return Await(seconds, [&] { return m_connected == connected && !m_texts.empty(); });
    }
    bool AwaitAck(int id, int seconds)
    {
        return Await(seconds, [&] { return m_acked.count(id) > 0; });
    }
    std::string LastText()
    {
        std::lock_guard lock(m_mutex);
        return m_texts.empty() ? m_why : m_texts.back();
    }
    CMqttClient& Client() { return m_client; }

private:
    template <typename Condition>
    bool Await(int seconds, Condition condition)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (condition()) {
                    return true;
                }
            }
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::mutex m_mutex;
    std::set<int> m_acked;
    bool m_connected = false;
    std::vector<std::string> m_texts;
    std::string m_why;
    CMqttClient m_client;
};

MqttConnection To(const MosquittoBroker& broker)
{
    MqttConnection connection;
    connection.url = broker.Url();
    connection.reconnectMinSeconds = 1;
    connection.reconnectMaxSeconds = 1;
    return connection;
}

TEST(MqttClientTest, QosOnePublicationIsAcknowledgedAndReachesASubscriber)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    MessageCollector subscriber;
    ASSERT_TRUE(subscriber.Start(To(broker), "quorvant/v1/#"));

    AckedPublisher publisher;
    ASSERT_TRUE(publisher.Start(To(broker))) << publisher.LastText();
    ASSERT_TRUE(publisher.AwaitState(true, 10)) << publisher.LastText();
    EXPECT_NE(publisher.LastText().find("connected to the broker 127.0.0.1:"), std::string::npos);
    int id = 0;
    std::string why;
    const std::string topic = "quorvant/v1/Scen Å 舞台/record";
    ASSERT_TRUE(publisher.Client().Publish(topic, "{\"index\":0}", 1, false, &id, &why)) << why;
    EXPECT_TRUE(publisher.AwaitAck(id, 10));
    const auto messages = subscriber.Await(1, 10, topic);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].payload, "{\"index\":0}");
    EXPECT_FALSE(messages[0].retained);
}

TEST(MqttClientTest, LoginIsCheckedAndAWrongPasswordIsRefusedInWords)
{
    MosquittoBroker::Options options;
    options.users = {{"station", "right horse"}};
    MosquittoBroker broker(options);
    ASSERT_TRUE(broker.Running()) << broker.Error();

    MqttConnection wrong = To(broker);
    wrong.user = "station";
    wrong.password = "wrong horse";
    AckedPublisher refused;
    ASSERT_TRUE(refused.Start(wrong));
    ASSERT_TRUE(refused.AwaitState(false, 10));
    EXPECT_NE(refused.LastText().find("refused the connection: Connection Refused: not authorised"),
              std::string::npos)
        << refused.LastText();
    EXPECT_EQ(refused.LastText().find("horse"), std::string::npos) << "the password is shown";
    EXPECT_FALSE(refused.Client().IsConnected());

    MqttConnection right = wrong;
    right.password = "right horse";
    AckedPublisher accepted;
    ASSERT_TRUE(accepted.Start(right));
    EXPECT_TRUE(accepted.AwaitState(true, 10)) << accepted.LastText();
}

TEST(MqttClientTest, TlsVerifiesTheBrokerAgainstTheGivenCaOrTheSystemStore)
{
    MosquittoBroker::Options options;
    options.tls = true;
    MosquittoBroker broker(options);
    ASSERT_TRUE(broker.Running()) << broker.Error();

    struct Case {
        const char* name;
        std::string caFile;
        bool connects;
    };
    const Case cases[] = {
        {"its own CA", broker.CaFile(), true},
        {"an unrelated CA", broker.OtherCaFile(), false},
        {"the system store, which never signed it", "", false},
    };
    for (const Case& c : cases) {
        MqttConnection connection = To(broker);
        connection.caFile = c.caFile;
        AckedPublisher client;
        ASSERT_TRUE(client.Start(connection)) << c.name << ": " << client.LastText();
        ASSERT_TRUE(client.AwaitState(c.connects, 10)) << c.name << ": " << client.LastText();
        if (!c.connects) {
            EXPECT_NE(client.LastText().find("TLS with the broker localhost:"), std::string::npos)
                << c.name << ": " << client.LastText();
            EXPECT_NE(client.LastText().find("certificate verify failed"), std::string::npos)
                << c.name << ": " << client.LastText();
        }
    }

    MqttConnection withCertificate = To(broker);
    withCertificate.caFile = broker.CaFile();
    withCertificate.certFile = broker.ClientCertFile();
    withCertificate.keyFile = broker.ClientKeyFile();
    AckedPublisher certified;
    ASSERT_TRUE(certified.Start(withCertificate)) << certified.LastText();
    EXPECT_TRUE(certified.AwaitState(true, 10)) << certified.LastText();
}

TEST(MqttClientTest, SettingsThatCanNeverWorkAreRefusedAtStart)
{
    struct Case {
        const char* name;
        MqttConnection connection;
        const char* reason;
    };
    MqttConnection badUrl;
    badUrl.url = "tcp://localhost";
    MqttConnection missingCa;
    missingCa.url = "mqtts://localhost:8883";
    missingCa.caFile = "/nonexistent/ca.crt";
    MqttConnection caWithoutTls;
    caWithoutTls.url = "mqtt://localhost";
    caWithoutTls.caFile = "/etc/hostname";
    MqttConnection halfCertificate;
    halfCertificate.url = "mqtts://localhost";
    halfCertificate.certFile = "/etc/hostname";
    const Case cases[] = {
        {"bad address", badUrl, "must start with mqtt://"},
        {"missing CA", missingCa, "the CA file \"/nonexistent/ca.crt\" is not a readable file"},
        {"CA without TLS", caWithoutTls, "needs a mqtts:// broker address"},
        {"certificate without key", halfCertificate, "both its certificate and its key"},
    };
    for (const Case& c : cases) {
        CMqttClient client;
        std::string why;
        EXPECT_FALSE(client.Start(c.connection, &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

TEST(MqttClientTest, ReconnectsAndSubscribesAgainAfterTheBrokerComesBack)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    MessageCollector subscriber;
    ASSERT_TRUE(subscriber.Start(To(broker), "back/#"));

    broker.Stop();
    AckedPublisher publisher;
    ASSERT_TRUE(publisher.Start(To(broker)));
    ASSERT_TRUE(publisher.AwaitState(false, 10));
    EXPECT_NE(publisher.LastText().find("cannot reach the broker 127.0.0.1:"), std::string::npos)
        << publisher.LastText();
    // Nothing piles up in memory while the broker is away: the caller keeps its own outbox.
    int id = 0;
    std::string why;
    EXPECT_FALSE(publisher.Client().Publish("back/queued", "1", 1, false, &id, &why));
    EXPECT_NE(why.find("not connected to the broker"), std::string::npos) << why;

    ASSERT_TRUE(broker.Start()) << broker.Error();
    ASSERT_TRUE(publisher.AwaitState(true, 15)) << publisher.LastText();
    ASSERT_TRUE(publisher.Client().Publish("back/queued", "1", 1, false, &id, &why)) << why;
    EXPECT_TRUE(publisher.AwaitAck(id, 10));
    ASSERT_TRUE(subscriber.AwaitConnected(15));
    // The subscriber's session was new: it only hears what comes after its new subscription.
    for (int attempt = 0; attempt < 50 && subscriber.Await(1, 0, "back/after").empty(); ++attempt) {
        ASSERT_TRUE(publisher.Client().Publish("back/after", "2", 1, false, &id, &why)) << why;
        subscriber.Await(1, 1, "back/after");
    }
    EXPECT_FALSE(subscriber.Await(1, 0, "back/after").empty());
}

TEST(MqttClientTest, TheLastWillIsPublishedWhenTheClientVanishes)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    MessageCollector subscriber;
    ASSERT_TRUE(subscriber.Start(To(broker), "will/#"));

    const pid_t child = fork();
    if (child == 0) {
        MqttConnection connection = To(broker);
        connection.willTopic = "will/availability";
        connection.willPayload = "offline";
        CMqttClient client;
        std::string why;
        if (!client.Start(connection, &why)) {
            _exit(2);
        }
        for (int round = 0; round < 500 && !client.IsConnected(); ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        _exit(client.IsConnected() ? 0 : 3);  // gone without a DISCONNECT
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const auto wills = subscriber.Await(1, 10, "will/availability");
    ASSERT_EQ(wills.size(), 1u);
    EXPECT_EQ(wills[0].payload, "offline");

    // A client that says goodbye leaves no will behind.
    {
        MqttConnection connection = To(broker);
        connection.willTopic = "will/polite";
        connection.willPayload = "offline";
        AckedPublisher polite;
        ASSERT_TRUE(polite.Start(connection));
        ASSERT_TRUE(polite.AwaitState(true, 10));
        polite.Client().Stop();
    }
    EXPECT_TRUE(subscriber.Await(1, 2, "will/polite").empty());
}

}  // namespace
}  // namespace quorvant::mqtt
