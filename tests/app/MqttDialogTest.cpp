// The "MQTT…" dialog: settings that cannot work are refused in the dialog with the field at fault
// focused; what is typed, names outside ASCII included, is what is saved; the password never
// reaches the settings file.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "TypeIntoField.h"
#include "app/dialogs/CMqttDlg.h"
#include "app/services/CMqttService.h"
#include "settings/MqttSettings.h"

namespace quorvant {
namespace {

// Drives CMqttDlg through its child widgets and checks what it refuses, what its connection test
// reports and what it saves. The first three tests build the dialog straight from Usable() and
// change a few fields; the last goes through CMqttService::RunDialog and reads the stored settings
// back. Widgets are found by object name, so a name used here must match the dialog's own, or
// findChild gives null.
QLineEdit* Field(CMqttDlg& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
}

// The starting point the dialog has no complaint about: publishing on, a host and a station, the
// rest at defaults. Each refusal case makes one change to it, so the reason shown can only come
// from that change.
MqttSettings Usable()
{
    MqttSettings settings;
    settings.enabled = true;
    settings.host = QStringLiteral("broker.example");
    settings.station = QStringLiteral("stage-1");
    return settings;
}

TEST(MqttDialog, SettingsThatCannotWorkAreRefusedWithTheReasonAtTheirField)
{
    // `change` spoils a usable record, `reason` is a fragment the dialog's message must contain,
    // and `field` is the object name of the widget that must end up with the focus.
    struct Case {
        const char* name;
        std::function<void(MqttSettings&)> change;
        const char* reason;
        const char* field;
    };
    // The port cases lie on both sides of the range 1 to 65535. The last case only adds a user
    // name: with TLS off and a host that is not this computer, that is enough for a refusal.
    const Case cases[] = {
        {"no station while on", [](MqttSettings& s) { s.station.clear(); }, "station's name",
         "station"},
        {"station with a level", [](MqttSettings& s) { s.station = QStringLiteral("a/b"); },
         "station name cannot be used", "station"},
        {"prefix with +", [](MqttSettings& s) { s.prefix = QStringLiteral("quorvant/+/v1"); },
         "topic prefix cannot be used", "prefix"},
        {"prefix with #", [](MqttSettings& s) { s.prefix = QStringLiteral("quorvant/#"); },
         "topic prefix cannot be used", "prefix"},
        {"empty prefix", [](MqttSettings& s) { s.prefix.clear(); }, "topic prefix", "prefix"},
        {"port too high", [](MqttSettings& s) { s.port = 70000; }, "from 1 to 65535", "port"},
        {"port zero", [](MqttSettings& s) { s.port = 0; }, "from 1 to 65535", "port"},
        {"no broker while on", [](MqttSettings& s) { s.host.clear(); }, "broker's host", "host"},
        {"login in the host", [](MqttSettings& s) { s.host = QStringLiteral("me@broker"); },
         "host name or an IP address only", "host"},
        {"password in clear to another computer",
         [](MqttSettings& s) { s.user = QStringLiteral("station"); }, "needs TLS", "user"},
    };
    for (const Case& c : cases) {
        MqttSettings settings = Usable();
        c.change(settings);
        CMqttDlg dialog(settings, QString());
        // Shown first, so that isVisible() after accept() can tell a dialog that stayed open from
        // one that closed.
        dialog.show();
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_TRUE(dialog.isVisible()) << c.name;
        EXPECT_TRUE(dialog.ResultText().contains(QString::fromLatin1(c.reason)))
            << c.name << ": " << dialog.ResultText().toStdString();
        // An ASSERT, because the next line dereferences the focused widget.
        ASSERT_NE(dialog.focusWidget(), nullptr) << c.name;
        EXPECT_EQ(dialog.focusWidget()->objectName().toStdString(), c.field) << c.name;
    }
}

TEST(MqttDialog, APortThatIsNoNumberAndAnyProblemKeepTheTestFromRunning)
{
    int tests = 0;
    CMqttDlg dialog(Usable(), QString());
    // Stands in for the real connection and only counts its calls, so the count staying 0 proves
    // that both clicks below were stopped by the field checks.
    dialog.SetConnectionTester([&](const MqttSettings&, const QString&, std::string&) {
        ++tests;
        return true;
    });
    Field(dialog, "port")->setText(QStringLiteral("eighteen"));
    dialog.TestButton()->click();
    EXPECT_TRUE(dialog.ResultText().contains(QStringLiteral("from 1 to 65535")));
    // The port is made good again before the host is emptied, so the second message can only be
    // about the host.
    Field(dialog, "port")->setText(QStringLiteral("1883"));
    Field(dialog, "host")->clear();
    dialog.TestButton()->click();
    EXPECT_TRUE(dialog.ResultText().contains(QStringLiteral("broker's host")));
    EXPECT_EQ(tests, 0);

    // A test needs no station yet, and says what the broker answered.
    Field(dialog, "host")->setText(QStringLiteral("127.0.0.1"));
    // Publishing is still on here, a state in which accept() refuses an empty station; the
    // connection test must run all the same.
    Field(dialog, "station")->clear();
    // Replaces the first tester but shares its counter, so the expected 1 is this click alone. The
    // dialog puts "The test failed: " before the outcome and a full stop after it.
    dialog.SetConnectionTester(
        [&](const MqttSettings& settings, const QString&, std::string& outcome) {
            ++tests;
            outcome = "cannot reach the broker " + settings.host.toStdString() + ":1883";
            return false;
        });
    dialog.TestButton()->click();
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(dialog.ResultText(),
              QStringLiteral("The test failed: cannot reach the broker 127.0.0.1:1883."));
}

TEST(MqttDialog, TlsTakesItsUsualPortUnlessAnotherWasGiven)
{
    CMqttDlg dialog(Usable(), QString());
    auto* tls = dialog.findChild<QCheckBox*>(QStringLiteral("tls"));
    tls->setChecked(true);
    EXPECT_EQ(dialog.Settings().port, 8883);
    EXPECT_TRUE(Field(dialog, "caFile")->isEnabled());
    tls->setChecked(false);
    EXPECT_EQ(dialog.Settings().port, 1883);
    EXPECT_FALSE(Field(dialog, "caFile")->isEnabled());
    // 18830 is neither 1883 nor 8883, so the dialog takes it as the user's own choice and ticking
    // TLS leaves it alone.
    Field(dialog, "port")->setText(QStringLiteral("18830"));
    tls->setChecked(true);
    EXPECT_EQ(dialog.Settings().port, 18830);
}

TEST(MqttDialog, TypedNamesAreSavedAsTypedAndThePasswordStaysOutOfTheSettingsFile)
{
    const QString station = QStringLiteral("Bühne Nord å ä ö ß 東京");
    // The ASCII digits at the end are what the settings file is searched for later: they would be
    // found however the file encodes the other letters.
    const QString password = QStringLiteral("hemlig-lösen-0123456789");
    QWidget view;
    test::RecordingSink sink;
    CMqttService service(&view, sink);
    test::WhenShown<CMqttDlg>([&](CMqttDlg& dialog) {
        Field(dialog, "host")->setText(QStringLiteral("broker.example"));
        // Needed for accept() to succeed, since a user name for another computer is refused
        // without TLS. It also moves the port, which is never typed here, to the 8883 expected
        // below.
        dialog.findChild<QCheckBox*>(QStringLiteral("tls"))->setChecked(true);
        Field(dialog, "caFile")->setText(QStringLiteral("/etc/ssl/ca.pem"));
        Field(dialog, "user")->setText(QStringLiteral("bühne"));
        test::TypeText(Field(dialog, "password"), password);
        Field(dialog, "prefix")->setText(QStringLiteral("festival/ljud"));
        test::TypeText(Field(dialog, "station"), station);
        dialog.findChild<QCheckBox*>(QStringLiteral("discovery"))->setChecked(false);
        dialog.accept();
    });
    service.RunDialog(&view);

    // Read back from the store and not from the service, so the checks cover what the next start
    // would load.
    const MqttSettings saved = LoadMqttSettings();
    EXPECT_EQ(saved.station, station);
    EXPECT_EQ(saved.host, QStringLiteral("broker.example"));
    EXPECT_EQ(saved.port, 8883);
    EXPECT_TRUE(saved.tls);
    EXPECT_EQ(saved.caFile, QStringLiteral("/etc/ssl/ca.pem"));
    EXPECT_EQ(saved.user, QStringLiteral("bühne"));
    EXPECT_EQ(saved.prefix, QStringLiteral("festival/ljud"));
    EXPECT_FALSE(saved.discovery);
    // The "enabled" box is never ticked, so the settings are saved with publishing off; that is
    // also why the service reports no publishing and an empty status line below.
    EXPECT_FALSE(saved.enabled);
    EXPECT_FALSE(test::SettingsFileText().contains(QStringLiteral("0123456789")));
    // No keyring answers here: the user hears that the password holds for this session only.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(sink.errors[0].find("keyring"), std::string::npos) << sink.errors[0];
    EXPECT_FALSE(service.Publishing());
    EXPECT_TRUE(service.StatusText().isEmpty());
    // Puts the defaults back, since stored settings would otherwise carry over to whatever reads
    // them next.
    SaveMqttSettings({});
}

}  // namespace
}  // namespace quorvant
