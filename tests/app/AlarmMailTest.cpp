// The window's live alarms by mail: with the e-mail notification set up and a profile chosen for
// the live log, each alarm's opening and its "back to normal" reach the status mails'
// recipients at a real SMTP server, without the log attached.
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "SmtpSink.h"
#include "core/FixedText.h"
#include "settings/AlarmSettings.h"
#include "settings/CSecretStore.h"
#include "settings/CSettingsStore.h"

namespace quorvant {
namespace {

class AlarmMail : public test::DemoDeviceFixture {
protected:
    void TearDown() override
    {
        SaveAlarmSettings({});
        CSecretStore secrets;
        CSettingsStore store(secrets, &sink);
        store.LoadDefaults();
        store.Email().notificationsEnabled = 0;
        store.SaveSettings();
    }

    // Mail set up as the user left it; the status mail itself only once a log is finished.
    void StoreMailSettings(std::uint16_t port)
    {
        CSecretStore secrets;
        CSettingsStore store(secrets, &sink);
        store.LoadDefaults();
        EmailRecord& email = store.Email();
        email.notificationsEnabled = 1;
        email.onlyWhenLogFinished = 1;
        email.smtpPort = port;
        SetFixedText(email.smtpServer, "127.0.0.1");
        SetFixedText(email.to, "inspector@example.com");
        SetFixedText(email.from, "logger@site.example");
        ASSERT_TRUE(store.SaveSettings());
    }

    QTemporaryDir folder;
    test::RecordingSink sink;
};

TEST_F(AlarmMail, LiveAlarmsAreMailedToTheStatusMailsRecipients)
{
    test::SmtpSink server;
    ASSERT_TRUE(server.Start());
    StoreMailSettings(server.Port());
    // Each pass-by of the street scenario (about 70 dB over a road at about 53 dB) opens it.
    const QString profile = QDir(folder.path()).filePath(QStringLiteral("gata.json"));
    std::ofstream(profile.toStdString())
        << "{\"name\": \"Gata\", \"rules\": [{\"name\": \"Lmax år över\", \"metric\": \"Lmax\",\n"
           " \"window\": {\"kind\": \"record\"}, \"limit\": 62}]}\n";
    AlarmSettings settings;
    settings.liveProfile = profile;
    ASSERT_TRUE(SaveAlarmSettings(settings));

    auto frame = OpenDemoWindow(sink);
    ASSERT_TRUE(StartLogInto(*frame, QDir(folder.path()).filePath(QStringLiteral("street.leq"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Mails().size() >= 2; }, 60000));
    const std::vector<QJsonObject> mails = server.Mails();
    const auto subject = [&](std::size_t i) {
        return mails[i][QStringLiteral("headers")].toObject()[QStringLiteral("Subject")].toString();
    };
    EXPECT_TRUE(subject(0).startsWith(QStringLiteral("Alarm: Lmax år över ")))
        << subject(0).toStdString();
    EXPECT_TRUE(subject(0).endsWith(QStringLiteral(" dB above the limit 62 dB")));
    EXPECT_TRUE(subject(1).startsWith(QStringLiteral("Back to normal: Lmax år över ")))
        << subject(1).toStdString();
    for (const QJsonObject& mail : mails) {
        EXPECT_EQ(mail[QStringLiteral("rcpt_tos")].toArray().first().toString(),
                  QStringLiteral("inspector@example.com"));
        EXPECT_TRUE(mail[QStringLiteral("attachments")].toArray().isEmpty());
    }
    frame->View().Shutdown();
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
}

}  // namespace
}  // namespace quorvant
