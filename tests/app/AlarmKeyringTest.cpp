// The window's alarms through a real keyring and a real webhook receiver: the secret typed in
// "Limits & Alarms" goes to the keyring and never to the settings file, is read back at the next
// start, and signs the alarms the live log raises, posted to a receiver on loopback.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "WebhookReceiver.h"
#include "WhenShown.h"
#include "app/dialogs/CAlarmSettingsDlg.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/services/CAlarmService.h"
#include "app/shell/CMeterToolbar.h"
#include "display/CHoverToggleButton.h"
#include "monitor/CMonitorEngine.h"
#include "settings/AlarmSettings.h"
#include "settings/CSecretStore.h"

namespace quorvant {
namespace {

using test::WhenShown;

class NoPage : public ILiveLogObserver {
public:
    void Repaint() override {}
    void RefreshLogInformation() override {}
    void CorrectionsApplied(double, double) override {}
};

class AlarmKeyring : public test::DemoDeviceFixture {};

TEST_F(AlarmKeyring, SecretLivesInTheKeyringAndSignsTheWindowsWebhookAlarms)
{
    QTemporaryDir folder;
    const std::string profile =
        QDir(folder.path()).filePath(QStringLiteral("gata.json")).toStdString();
    // Each pass-by of the street scenario (about 70 dB over a road at about 53 dB) opens it.
    std::ofstream(profile) << "{\"name\": \"Gata\", \"rules\": [{\"name\": \"Lmax år över\",\n"
                              " \"metric\": \"Lmax\", \"window\": {\"kind\": \"record\"},\n"
                              " \"limit\": 62}]}\n";
    const std::string secret = "hemlig-åäö-0123456789";
    const std::string received =
        QDir(folder.path()).filePath(QStringLiteral("hook.jsonl")).toStdString();
    test::Receiver receiver(0, secret, received);
    ASSERT_GT(receiver.Port(), 0);

    test::RecordingSink sink;
    auto frame = OpenDemoWindow(sink);
    WhenShown<CAlarmSettingsDlg>([&](CAlarmSettingsDlg& dialog) {
        dialog.LiveProfileList()->setEditText(QString::fromStdString(profile));
        dialog.WebhookField()->setText(
            QStringLiteral("http://127.0.0.1:%1/alarms").arg(receiver.Port()));
        dialog.SecretField()->setText(QString::fromStdString(secret));
        dialog.accept();
    });
    frame->Action(kCmdAlarmSettings)->trigger();
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();

    CSecretStore keyring;
    QString kept;
    ASSERT_TRUE(keyring.Read(kWebhookSecretName, kept));
    EXPECT_EQ(kept.toStdString(), secret);
    const QString stored = test::SettingsFileText();
    EXPECT_TRUE(stored.contains(QStringLiteral("/alarms"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("0123456789"))) << stored.toStdString();

    // The next start of the program reads the secret back from the keyring.
    NoPage page;
    CAlarmService again(page, sink);
    again.Start(nullptr);
    EXPECT_EQ(again.Secret().toStdString(), secret);
    again.Stop();

    ASSERT_TRUE(StartLogInto(*frame, QDir(folder.path()).filePath(QStringLiteral("street.leq"))));
    // An opened alarm and its "back to normal" reach the receiver, signed with the secret.
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::Lines(received).size() >= 2; }, 60000));
    const std::vector<std::string> lines = test::Lines(received);
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("\"signed\": true"), std::string::npos) << line;
        EXPECT_NE(line.find("\"rule\": \"Lmax \\u00e5r \\u00f6ver\""), std::string::npos) << line;
    }
    EXPECT_NE(lines[0].find("\"event\": \"opened\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"event\": \"closed\""), std::string::npos) << lines[1];
    frame->View().Shutdown();
    SaveAlarmSettings({});
    keyring.Remove(kWebhookSecretName);
}

}  // namespace
}  // namespace quorvant
