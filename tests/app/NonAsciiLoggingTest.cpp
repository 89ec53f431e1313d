// A log made from the window in a folder with a Swedish name, an event with a Swedish letter and
// a stop password beyond ASCII: it is numbered on the next start, mailed with its attachment to
// a real SMTP server, shown and reloaded, and the settings find its folder at the next start.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "SimProcess.h"
#include "SmtpSink.h"
#include "WhenShown.h"
#include "app/dialogs/CSPLLog.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/dialogs/CStopLogDlg.h"
#include "app/shell/CLogPage.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMeterToolbar.h"
#include "app/shell/CommandRules.h"
#include "core/FixedText.h"
#include "display/CHoverToggleButton.h"
#include "monitor/CMonitorEngine.h"
#include "settings/CSecretStore.h"
#include "settings/CSettingsStore.h"

namespace quorvant {
namespace {

using test::WhenShown;

constexpr int kEmailPane = 61515;
const QString kPassword = QStringLiteral("l\u00f6senord-\u00e4\u00e5");

class NonAsciiLogging : public test::DemoDeviceFixture {
protected:
    // The mail settings as the user left them at the last run.
    void StoreMailSettings(std::uint16_t port)
    {
        CSecretStore secrets;
        CSettingsStore store(secrets, &sink);
        EmailRecord& email = store.Email();
        email.notificationsEnabled = 1;
        email.onlyWhenLogFinished = 1;
        email.attachLogFile = 1;
        email.smtpPort = port;
        SetFixedText(email.smtpServer, "127.0.0.1");
        SetFixedText(email.to, "inspector@example.com");
        SetFixedText(email.from, "logger@site.example");
        SetFixedText(email.subject, "Finished");
        ASSERT_TRUE(store.SaveSettings());
    }

    void OpenWindow()
    {
        frame = OpenDemoWindow(sink);
        engine = frame->View().Engine();
        ASSERT_NE(engine, nullptr);
    }

    void CloseWindow()
    {
        frame->View().Shutdown();
        frame.reset();
    }

    // The stop password, set in Level Meter & Log as a user sets it.
    void RequirePassword()
    {
        WhenShown<CSPLLog>([](CSPLLog& dialog) {
            dialog.PasswordRequired()->setChecked(true);
            dialog.PasswordField(0)->setText(kPassword);
            dialog.PasswordField(1)->setText(kPassword);
            dialog.accept();
        });
        frame->Action(kCmdLevelMeterAndLog)->trigger();
        ASSERT_EQ(frame->View().Settings().Settings().stopPasswordRequired, 1);
    }

    // Start Logging with the event appended to the chosen name; waits for two records.
    void StartLog(const QString& path, const QString& event)
    {
        WhenShown<CStartLogDlg>([path, event](CStartLogDlg& dialog) {
            dialog.EventField()->setText(event);
            dialog.Check(1176)->setChecked(true);  // append the event to the filename
            dialog.SetFileName(path);
            dialog.accept();
        });
        frame->MeterToolbar().StartButton()->click();
        // The log starts once the device has told its weighting.
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->Logging(); }, 10000))
            << (sink.errors.empty() ? "" : sink.errors.back());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return engine->Logging() && frame->View().State().pageHasRecords; }, 15000));
        QTest::qWait(1500);
    }

    void StopWithPassword()
    {
        WhenShown<CStopLogDlg>([](CStopLogDlg& dialog) {
            dialog.PasswordField()->setText(kPassword);
            dialog.accept();
        });
        frame->MeterToolbar().StopButton()->click();
        ASSERT_FALSE(engine->Logging()) << (sink.errors.empty() ? "" : sink.errors.back());
    }

    // The log the page shows now: reloaded from its file, with its own name.
    void ExpectShown(const QString& path)
    {
        CLogPage& page = frame->View().LogPage();
        EXPECT_TRUE(page.HasLoadedRecords());
        EXPECT_GE(page.Log().RecordCount(), 2u);
        EXPECT_EQ(QString::fromStdString(page.Log().Path()), path);
        EXPECT_TRUE(frame->windowTitle().startsWith(QFileInfo(path).completeBaseName()))
            << frame->windowTitle().toStdString();
        EXPECT_FALSE(frame->windowTitle().contains(QChar(0xFFFD)));
    }

    // The mail with `path` attached, byte for byte.
    void ExpectMailed(const test::SmtpSink& server, std::size_t count, const QString& path)
    {
        // The mail is woken through the window's own queue: the event loop must run meanwhile.
        QTest::qWaitFor([&] { return server.Mails().size() >= count; }, 20000);
        const auto mails = server.Mails();
        ASSERT_EQ(mails.size(), count) << frame->PaneText(kEmailPane).toStdString() << " / "
                                       << frame->PaneToolTip(kEmailPane).toStdString();
        const QJsonArray attachments = mails.back()[QStringLiteral("attachments")].toArray();
        ASSERT_EQ(attachments.size(), 1);
        const QJsonObject file = attachments[0].toObject();
        EXPECT_EQ(file[QStringLiteral("filename")].toString(), QFileInfo(path).fileName());
        QFile log(path);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(QByteArray::fromHex(file[QStringLiteral("hex")].toString().toLatin1()),
                  log.readAll());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return frame->PaneText(kEmailPane) == QStringLiteral("Email Sent: 1 Fail: 0"); },
            5000))
            << frame->PaneText(kEmailPane).toStdString();
        EXPECT_TRUE(frame->PaneToolTip(kEmailPane).startsWith(QStringLiteral("Last mail sent")));
    }

    QTemporaryDir root;
    test::RecordingSink sink;
    std::unique_ptr<CMainFrame> frame;
    CMonitorEngine* engine = nullptr;
};

TEST_F(NonAsciiLogging, SwedishFolderEventAndPasswordLogMailAndReload)
{
    test::SmtpSink server;
    ASSERT_TRUE(server.Start());
    StoreMailSettings(server.Port());
    const QString folder = root.filePath(QStringLiteral("M\u00e4tning"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString event = QStringLiteral("Hall \u00e4");
    const QString first = folder + QStringLiteral("/Run - Hall \u00e4.leq");
    const QString second = folder + QStringLiteral("/Run - Hall \u00e4(1).leq");

    OpenWindow();
    RequirePassword();
    StartLog(folder + QStringLiteral("/Run.leq"), event);
    EXPECT_TRUE(QFileInfo::exists(first));
    StopWithPassword();
    ExpectShown(first);
    ExpectMailed(server, 1, first);

    // The same name again: the next file is numbered, and mailed and shown as well.
    StartLog(folder + QStringLiteral("/Run.leq"), event);
    StopWithPassword();
    ExpectShown(second);
    ExpectMailed(server, 2, second);
    CloseWindow();

    // The next start finds the folder: nothing is cleared, no message.
    sink.errors.clear();
    OpenWindow();
    const SettingsRecord& settings = frame->View().Settings().Settings();
    EXPECT_EQ(QString::fromStdString(GetFixedText(settings.currentLogFile)), second);
    EXPECT_EQ(QString::fromStdString(GetFixedText(settings.logBaseName)),
              folder + QStringLiteral("/Run.leq"));
    for (const std::string& error : sink.errors) {
        EXPECT_EQ(error.find("does not exist"), std::string::npos) << error;
    }
    CloseWindow();
}

// The status bar's mail pane tells why the last mail failed.
TEST_F(NonAsciiLogging, MailFailureReasonIsInThePaneTooltip)
{
    StoreMailSettings(test::FreeTcpPort());
    OpenWindow();
    StartLog(root.filePath(QStringLiteral("dead.leq")), QStringLiteral("Hall"));
    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    ASSERT_FALSE(engine->Logging());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return frame->PaneToolTip(kEmailPane).startsWith(QStringLiteral("Last mail failed"));
        },
        10000))
        << frame->PaneToolTip(kEmailPane).toStdString();
    EXPECT_TRUE(frame->PaneToolTip(kEmailPane).contains(QStringLiteral("127.0.0.1")))
        << frame->PaneToolTip(kEmailPane).toStdString();
    EXPECT_TRUE(frame->PaneText(kEmailPane).startsWith(QStringLiteral("Email Sent: 0 Fail: ")));
    CloseWindow();
}

}  // namespace
}  // namespace quorvant
