// The window's MQTT publishing against a real Mosquitto broker on loopback and a real keyring
// (run inside with-keyring.sh): the dialog's connection test in the broker's own words, the live
// log's records on the broker, a broker outage told in the status bar and its records replayed
// from the log afterwards, and the password kept in the keyring only.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "DemoDeviceFixture.h"
#include "MessageCollector.h"
#include "MosquittoBroker.h"
#include "ReceivedRecords.h"
#include "RecordingSink.h"
#include "TypeIntoField.h"
#include "WhenShown.h"
#include "app/dialogs/CMqttDlg.h"
#include "app/services/CMqttService.h"
#include "app/shell/CMainView.h"
#include "app/shell/CommandRules.h"
#include "core/JsonObject.h"
#include "mqtt/MqttNames.h"
#include "settings/CSecretStore.h"
#include "settings/MqttSettings.h"

namespace quorvant {
namespace {

using test::MessageCollector;
using test::MosquittoBroker;

// Runs the dialog, the service and the whole window against a broker that each test starts for
// itself. TestedWith() exercises the dialog's connection test alone, without a main window. The
// outage test follows the full path: dialog, stored settings and keyring, live log, broker, and a
// second client, the collector, that records what arrives. There the order matters: the collector
// subscribes before the window connects, and the broker stops only after some records have come
// through, so the final comparison with the log file covers both live and replayed records.
const QString kStation = QStringLiteral("Bühne å ä ö 舞台");
const std::string kPassword = "lösen-ord-0123456789";
const std::string kCollectorPassword = "collector-secret";

// Gives the window and the collector a login each, so a wrong password typed in the dialog is
// refused by the broker itself.
MosquittoBroker::Options WithLogins(bool tls = false)
{
    MosquittoBroker::Options options;
    options.tls = tls;
    options.users = {{"bühne", kPassword}, {"collector", kCollectorPassword}};
    // The collector's session and its queue survive the broker's restart.
    options.persistence = true;
    return options;
}

// The collector's own connection. The fixed client id and cleanSession = false belong together:
// the broker recognises the returning client by its id and keeps its subscription and queued
// messages, so records replayed before the collector is back are not lost to it.
mqtt::MqttConnection Collector(const MosquittoBroker& broker)
{
    mqtt::MqttConnection connection;
    connection.url = broker.Url();
    connection.clientId = "test-collector";
    connection.cleanSession = false;
    connection.user = "collector";
    connection.password = kCollectorPassword;
    // Caps the pause between attempts at one second, so the collector is soon back after the
    // broker's restart.
    connection.reconnectMaxSeconds = 1;
    return connection;
}

// Fills in the MQTT dialog as a user types it, the station's name key by key.
void FillIn(CMqttDlg& dialog, const MosquittoBroker& broker, const std::string& password)
{
    const auto field = [&dialog](const char* name) {
        return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    field("host")->setText(QStringLiteral("127.0.0.1"));
    field("port")->setText(QString::number(broker.Port()));
    field("user")->setText(QStringLiteral("bühne"));
    field("password")->setText(QString::fromStdString(password));
    // Emptied first, so that only the typed keys make up the name.
    field("station")->clear();
    test::TypeText(field("station"), kStation);
}

class MqttWindow : public test::DemoDeviceFixture {
protected:
    // Settings and keyring entry outlive the window, so both are removed after each test; the next
    // one must not start with this broker or password.
    void TearDown() override
    {
        SaveMqttSettings({});
        CSecretStore().Remove(kMqttPasswordName);
    }

    // What the dialog's test connection says with `password`, against `broker`, once `more` has
    // changed the fields further.
    static QString TestedWith(const MosquittoBroker& broker, const std::string& password,
                              const std::function<void(CMqttDlg&)>& more = {})
    {
        QString said;
        // Registered before RunDialog, which blocks until the dialog closes. The result is read
        // straight after the click, so this relies on the click returning only when the connection
        // test is over.
        test::WhenShown<CMqttDlg>([&](CMqttDlg& dialog) {
            FillIn(dialog, broker, password);
            if (more) {
                more(dialog);
            }
            dialog.TestButton()->click();
            said = dialog.ResultText();
            // Ends RunDialog without accepting the fields; the text has been copied out by then,
            // because the dialog is out of reach afterwards.
            dialog.reject();
        });
        QWidget view;
        test::RecordingSink sink;
        CMqttService service(&view, sink);
        service.RunDialog(&view);
        return said;
    }
};

TEST_F(MqttWindow, TheConnectionTestTellsWhatTheBrokerSaid)
{
    MosquittoBroker broker(WithLogins());
    ASSERT_TRUE(broker.Running()) << broker.Error();
    EXPECT_TRUE(TestedWith(broker, kPassword)
                    .startsWith(QStringLiteral("The test succeeded: connected to the broker")));
    const QString refused = TestedWith(broker, "wrong");
    EXPECT_TRUE(refused.contains(QStringLiteral("refused the connection")))
        << refused.toStdString();
    // The password typed was the word "wrong", so this checks that the message does not repeat it.
    EXPECT_FALSE(refused.contains(QStringLiteral("wrong")));
    // With the same login as the successful test, the only difference left is that nothing listens
    // on the port any more.
    broker.Stop();
    const QString dead = TestedWith(broker, kPassword);
    EXPECT_TRUE(
        dead.contains(QStringLiteral("cannot reach the broker 127.0.0.1:%1").arg(broker.Port())))
        << dead.toStdString();
}

TEST_F(MqttWindow, TheConnectionTestRefusesABrokerItCannotVerify)
{
    MosquittoBroker broker(WithLogins(true));
    ASSERT_TRUE(broker.Running()) << broker.Error();
    // Broker, login and host stay the same between the two calls; only the CA file differs, so the
    // second failure comes from checking the certificate.
    const auto tested = [&](const std::string& caFile) {
        return TestedWith(broker, kPassword, [&](CMqttDlg& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("host"))
                ->setText(QStringLiteral("localhost"));
            dialog.findChild<QCheckBox*>(QStringLiteral("tls"))->setChecked(true);
            dialog.findChild<QLineEdit*>(QStringLiteral("caFile"))
                ->setText(QString::fromStdString(caFile));
        });
    };
    const QString trusted = tested(broker.CaFile());
    EXPECT_TRUE(trusted.startsWith(QStringLiteral("The test succeeded"))) << trusted.toStdString();
    const QString other = tested(broker.OtherCaFile());
    EXPECT_TRUE(other.contains(QStringLiteral("certificate verify failed"))) << other.toStdString();
}

TEST_F(MqttWindow, TheLogReachesTheBrokerAndWhatAnOutageKeptBackIsReplayedInOrder)
{
    MosquittoBroker broker(WithLogins());
    ASSERT_TRUE(broker.Running()) << broker.Error();
    const std::string prefix = "quorvant/v1";
    const std::string station = kStation.toStdString();
    MessageCollector collector;
    // The trailing # takes in everything below the station: the records as well as the status and
    // availability topics read further down.
    ASSERT_TRUE(collector.Start(Collector(broker), prefix + "/" + station + "/#"));

    test::RecordingSink sink;
    auto frame = OpenDemoWindow(sink);
    test::WhenShown<CMqttDlg>([&](CMqttDlg& dialog) {
        // FillIn leaves this box alone, and without it the settings would be saved with publishing
        // off.
        dialog.findChild<QCheckBox*>(QStringLiteral("enabled"))->setChecked(true);
        FillIn(dialog, broker, kPassword);
        dialog.accept();
    });
    // Opens the dialog and returns once the callback above has accepted it, so errors and settings
    // can be checked right away.
    frame->Action(kCmdMqtt)->trigger();
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
    CMqttService& mqtt = frame->View().Mqtt();
    const QString connected = QStringLiteral("MQTT: connected to 127.0.0.1:%1").arg(broker.Port());
    // qWaitFor keeps the event loop running while it polls. The same text is awaited again after
    // the outage.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mqtt.StatusText() == connected; }, 10000))
        << mqtt.StatusText().toStdString();

    // The password went to the keyring, not to the settings file.
    QString kept;
    ASSERT_TRUE(CSecretStore().Read(kMqttPasswordName, kept));
    EXPECT_EQ(kept.toStdString(), kPassword);
    EXPECT_FALSE(test::SettingsFileText().contains(QStringLiteral("0123456789")));
    EXPECT_EQ(LoadMqttSettings().station, kStation);

    QTemporaryDir folder;
    const QString logPath = QDir(folder.path()).filePath(QStringLiteral("Bühne 舞台.leq"));
    const std::string log = logPath.toStdString();
    ASSERT_TRUE(StartLogInto(*frame, logPath));
    // Counts the records of this log among all the collector has; called anew on each poll, so the
    // number grows as messages arrive.
    const auto received = [&] { return test::ReceivedFor(collector.Await(1, 0), log).size(); };
    // At least two records must arrive live before the broker goes, so that the log has a part
    // sent before the outage.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received() >= 2; }, 20000));

    broker.Stop();
    // Records go on into the log and wait there; the status bar says so.
    const QRegularExpression waiting(
        QStringLiteral("^MQTT: broker unreachable, ([0-9]+) records waiting$"));
    // Waits for a backlog of three or more, enough for a mix-up in the replay order to show.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QRegularExpressionMatch match = waiting.match(mqtt.StatusText());
            return match.hasMatch() && match.captured(1).toInt() >= 3;
        },
        30000))
        << mqtt.StatusText().toStdString();

    ASSERT_TRUE(broker.Start()) << broker.Error();
    // Being connected is not enough: the backlog is sent after the connection is back, so the
    // count of waiting records must reach 0 too.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return mqtt.StatusText() == connected && mqtt.Counters().recordsWaiting == 0; },
        30000))
        << mqtt.StatusText().toStdString();
    // Set before the click, so that a question put on stopping is answered with yes.
    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    // Compared only after the log has stopped, when the number of records in the file no longer
    // grows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received() == test::RecordsIn(log); }, 15000))
        << received() << " of " << test::RecordsIn(log);
    test::ExpectWholeLog(collector.Await(1, 0), log);

    // The retained status names the station and carries the profile's alarms once.
    const auto statuses = collector.Await(1, 0, prefix + "/" + station + "/status");
    ASSERT_FALSE(statuses.empty());
    const std::string& status = statuses.back().payload;
    // Quoted() turns the name into a JSON string, so the search matches the name as it stands in
    // the payload.
    EXPECT_NE(status.find("\"station\":" + JsonObject::Quoted(station)), std::string::npos)
        << status;
    // The first and last hit share a position unless the key occurs more than once.
    EXPECT_EQ(status.find("\"alarms\""), status.rfind("\"alarms\"")) << status;

    // Closing the window says goodbye.
    frame->View().Shutdown();
    // Only the latest message on the topic counts, as others may have come before the goodbye.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto said = collector.Await(1, 0, prefix + "/" + station + "/availability");
            return !said.empty() && said.back().payload == "offline";
        },
        10000));
}

}  // namespace
}  // namespace quorvant
