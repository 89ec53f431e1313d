// The limit profile's alarms in the window, on the simulated device: chosen in "Limits & Alarms",
// listed in the alarm window as they open and go back to normal, shown by the SPL window, the
// episodes of an opened log listed and its printed page with the compliance box; the webhook's
// secret never in the settings file.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include "../display/print/PdfText.h"
#include "DemoDeviceFixture.h"
#include "LeqFixtureBuilder.h"
#include "RecordingSink.h"
#include "WhenShown.h"
#include "app/dialogs/CAlarmListWindow.h"
#include "app/dialogs/CAlarmSettingsDlg.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/services/CAlarmService.h"
#include "app/shell/CMeterToolbar.h"
#include "display/CHoverToggleButton.h"
#include "display/CZoomedWindow.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "monitor/CMonitorEngine.h"
#include "settings/AlarmSettings.h"

namespace quorvant {
namespace {

using test::WhenShown;

// A profile of the user's own, found by its name: the street scenario's cars pass by at about
// 70 dB over a road at about 53 dB, so each pass-by opens the Lmax alarm and the road closes it.
constexpr const char* kStreetProfile =
    "{\"name\": \"Gatuprov åäö\", \"source\": \"test\", \"rules\": [\n"
    " {\"name\": \"Lmax år över\", \"metric\": \"Lmax\", \"window\": {\"kind\": \"record\"},\n"
    "  \"limit\": 62}]}\n";

class AlarmWindow : public test::DemoDeviceFixture {
protected:
    void SetUp() override
    {
        const QString profiles =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Velmark/Quorvant/profiles");
        ASSERT_TRUE(QDir().mkpath(profiles));
        userProfile = QDir(profiles).filePath(QStringLiteral("gatuprov.json"));
        std::ofstream(userProfile.toStdString()) << kStreetProfile;
    }
    void TearDown() override
    {
        if (frame) {
            frame->View().Shutdown();
        }
        SaveAlarmSettings({});
        QFile::remove(userProfile);
    }

    void OpenWindowWith(const AlarmSettings& settings)
    {
        ASSERT_TRUE(SaveAlarmSettings(settings));
        frame = OpenDemoWindow(sink);
    }

    CAlarmListWindow& OpenList()
    {
        frame->Action(kCmdAlarmList)->trigger();
        return frame->View().AlarmList();
    }

    // The first row at or after `from` whose rule and state are these; -1 when there is none.
    static int RowOf(const CAlarmListWindow& list, const QString& rule, const QString& state,
                     int from = 0)
    {
        const QTableWidget& table = list.Table();
        for (int row = from; row < table.rowCount(); ++row) {
            if (table.item(row, CAlarmListWindow::kRule)->text() == rule &&
                table.item(row, CAlarmListWindow::kState)->text() == state) {
                return row;
            }
        }
        return -1;
    }

    // A level cell's number ("74.5 dB").
    static double LevelIn(const CAlarmListWindow& list, int row, int column)
    {
        return list.Table().item(row, column)->text().section(QLatin1Char(' '), 0, 0).toDouble();
    }

    QTemporaryDir folder;
    QString userProfile;
    test::RecordingSink sink;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(AlarmWindow, NoProfileChosenChangesNothingAndTheListSaysSo)
{
    OpenWindowWith({});
    CAlarmListWindow& list = OpenList();
    ASSERT_TRUE(list.isVisible());
    EXPECT_TRUE(frame->Action(kCmdAlarmList)->isChecked());
    EXPECT_EQ(list.Heading(), QStringLiteral("No limit profile is chosen for the live log "
                                             "(Settings, Limits & Alarms)."));
    EXPECT_EQ(list.Table().rowCount(), 0);
    EXPECT_EQ(frame->View().SplWindow().State().alarm.level, SplAlarmBanner::Level::None);
    frame->Action(kCmdAlarmList)->trigger();
    EXPECT_FALSE(list.isVisible());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(AlarmWindow, LiveAlarmIsListedAndShownThenGoesBackToNormal)
{
    AlarmSettings settings;
    settings.liveProfile = QStringLiteral("Gatuprov åäö");
    OpenWindowWith(settings);
    ASSERT_TRUE(sink.errors.empty()) << sink.errors.front();
    CAlarmListWindow& list = OpenList();
    ASSERT_TRUE(StartLogInto(*frame, QDir(folder.path()).filePath(QStringLiteral("street.leq"))));
    EXPECT_EQ(list.Heading(), QStringLiteral("Alarms of the live log under Gatuprov åäö"));

    const QString rule = QStringLiteral("Lmax år över");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return RowOf(list, rule, QStringLiteral("open")) >= 0; }, 40000));
    const int opened = RowOf(list, rule, QStringLiteral("open"));
    EXPECT_GT(LevelIn(list, opened, CAlarmListWindow::kValue), 62.0);
    EXPECT_EQ(list.Table().item(opened, CAlarmListWindow::kLimit)->text(), QStringLiteral("62 dB"));
    // Settings taken again while the alarm is open do not tell it a second time.
    CAlarmService& alarms = frame->View().Alarms();
    const std::size_t rows = alarms.LiveRows().size();
    const bool stillOpen = alarms.LiveState().level == RuleStanding::Level::Limit;
    alarms.Apply(alarms.Settings(), alarms.Secret(), nullptr);
    EXPECT_EQ(alarms.LiveRows().size(), rows) << "still open: " << stillOpen;
    // While it is open, the SPL window's banner names the rule and its big digits turn red.
    const CZoomedWindow& spl = frame->View().SplWindow();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return spl.State().alarm.level == SplAlarmBanner::Level::Limit &&
                   spl.State().alarm.text.startsWith(QStringLiteral("ALARM Lmax år över "));
        },
        20000));

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RowOf(list, rule, QStringLiteral("closed: back to normal"), opened) >= 0; },
        40000));
    const int closed = RowOf(list, rule, QStringLiteral("closed: back to normal"), opened);
    EXPECT_LT(LevelIn(list, closed, CAlarmListWindow::kValue), 61.0);
    // An alarm is told once when it opens and once when it closes, not for every record above.
    EXPECT_EQ(closed, opened + 1);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(AlarmWindow, OpenedLogListsItsEpisodesAndItsPrintedPageHasTheComplianceBox)
{
    const QString profile = QDir(folder.path()).filePath(QStringLiteral("Gränser för Säle.json"));
    std::ofstream(profile.toStdString())
        << "{\"name\": \"Gränser\", \"source\": \"Hallens regler\", \"rules\": [\n"
           " {\"name\": \"Lmax över\", \"metric\": \"Lmax\", \"window\": {\"kind\": \"record\"},\n"
           "  \"limit\": 65, \"warning\": 60}]}\n";
    AlarmSettings settings;
    settings.viewedProfile = profile;
    OpenWindowWith(settings);

    test::LeqFixtureBuilder builder(kCurrentLogVersion);
    const float highest[] = {55, 62, 70, 71.04f, 55, 56};
    for (std::uint32_t i = 0; i < 6; ++i) {
        test::FixtureRecord record;
        record.time = i + 1;
        record.maxLevel = highest[i];
        builder.Add(record);
    }
    const std::string log =
        builder.WriteTo(QDir(folder.path()).filePath(QStringLiteral("hall.leq")).toStdString());
    ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(log), "failed"));
    CAlarmListWindow& list = OpenList();
    EXPECT_EQ(list.Heading(), QStringLiteral("Episodes of hall.leq under Gränser"));
    ASSERT_EQ(list.Table().rowCount(), 2);
    const auto cell = [&](int row, int column) { return list.Table().item(row, column)->text(); };
    EXPECT_EQ(cell(0, CAlarmListWindow::kState), QStringLiteral("over the warning"));
    EXPECT_EQ(cell(0, CAlarmListWindow::kValue), QStringLiteral("71.0 dB"));
    EXPECT_EQ(cell(0, CAlarmListWindow::kLimit), QStringLiteral("60 dB (warning)"));
    EXPECT_EQ(cell(1, CAlarmListWindow::kState), QStringLiteral("over the limit"));
    EXPECT_EQ(cell(1, CAlarmListWindow::kLimit), QStringLiteral("65 dB"));
    // From the second record to the fourth, and from the third to the fourth.
    EXPECT_TRUE(cell(0, CAlarmListWindow::kTime).contains(QStringLiteral(" – ")))
        << cell(0, 0).toStdString();

    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("hall.pdf"));
    ASSERT_TRUE(frame->View().SavePdfTo(pdf));
    const std::string text = test::PdfText(pdf.toStdString());
    EXPECT_NE(text.find("Limits: Gränser (Hallens regler)"), std::string::npos) << text;
    EXPECT_NE(text.find("Lmax över: highest 71.0 dB, limit 65 dB, 1 episode above the limit"),
              std::string::npos)
        << text;

    // The live log has no profile of its own: once the log is closed, neither list nor page
    // has any.
    frame->Action(kCmdCloseLog)->trigger();
    EXPECT_TRUE(list.Heading().startsWith(QStringLiteral("No limit profile is chosen")));
    EXPECT_TRUE(sink.errors.empty());
}

// Without a keyring the secret holds for the session: the user is told, the webhook still
// signs with it, and it is never written to the settings file.
TEST_F(AlarmWindow, WebhookSecretWithoutAKeyringIsNeverInTheSettingsFile)
{
    OpenWindowWith({});
    const QString secret = QStringLiteral("sekret-åäö-0123456789");
    WhenShown<CAlarmSettingsDlg>([&](CAlarmSettingsDlg& dialog) {
        dialog.LiveProfileList()->setEditText(QStringLiteral("gatuprov"));
        dialog.WebhookField()->setText(QStringLiteral("http://127.0.0.1:9/hook"));
        dialog.SecretField()->setText(secret);
        dialog.accept();
    });
    frame->Action(kCmdAlarmSettings)->trigger();
    CAlarmService& alarms = frame->View().Alarms();
    EXPECT_EQ(alarms.Settings().liveProfile, QStringLiteral("gatuprov"));
    ASSERT_NE(alarms.LiveProfile(), nullptr);
    EXPECT_EQ(alarms.LiveProfile()->name, "Gatuprov åäö");
    EXPECT_EQ(alarms.Secret(), secret);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(sink.errors[0].find("No keyring answered"), std::string::npos);
    const QString stored = test::SettingsFileText();
    EXPECT_TRUE(stored.contains(QStringLiteral("127.0.0.1:9/hook"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("0123456789"))) << stored.toStdString();
    EXPECT_EQ(LoadAlarmSettings(), alarms.Settings());

    // At the next start the webhook has no secret: the user is told, rather than left to find
    // out that nothing was posted.
    frame->View().Shutdown();
    test::RecordingSink next;
    frame = OpenDemoWindow(next);
    ASSERT_EQ(next.errors.size(), 1u);
    EXPECT_NE(next.errors[0].find("The webhook has no secret"), std::string::npos);
    EXPECT_TRUE(OpenList().Problems().contains(QStringLiteral("no alerts are posted")));
    frame->View().Shutdown();
    frame.reset();  // before the sink it tells
}

}  // namespace
}  // namespace quorvant
