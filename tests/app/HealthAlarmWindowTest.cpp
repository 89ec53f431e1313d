// The station's health alarms in the window, on the simulated device and without a limit
// profile: a disk that fills up and a clock that jumps are listed in the alarm window, named in
// the status bar while they last, and posted once each way to a real local webhook receiver
// that checks their signatures.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "WebhookReceiver.h"
#include "app/dialogs/CAlarmListWindow.h"
#include "app/services/CAlarmService.h"
#include "app/services/CHealthAlarmService.h"
#include "settings/AlarmSettings.h"

namespace quorvant {
namespace {

constexpr const char* kSecret = "health-sekret-åäö-0123456789";

class HealthAlarmWindow : public test::DemoDeviceFixture {
protected:
    void TearDown() override
    {
        if (frame) {
            frame->View().Shutdown();
            frame.reset();
        }
        SaveAlarmSettings({});
    }

    // The window with the webhook set and no profile; the health alarms watch what the test
    // gives them.
    void OpenWindowPostingTo(const test::Receiver& receiver)
    {
        ASSERT_TRUE(SaveAlarmSettings({}));
        frame = OpenDemoWindow(sink);
        AlarmSettings settings;
        settings.webhookUrl = QStringLiteral("http://127.0.0.1:%1/").arg(receiver.Port());
        frame->View().Alarms().Apply(settings, QString::fromUtf8(kSecret), nullptr);
        frame->Action(kCmdAlarmList)->trigger();
    }

    CAlarmListWindow& List() { return frame->View().AlarmList(); }
    QLabel* StatusLine() const { return frame->findChild<QLabel*>(QStringLiteral("healthAlarms")); }
    bool StatusShows(const QString& text) const
    {
        return StatusLine() != nullptr && StatusLine()->isVisible() &&
               StatusLine()->text().contains(text);
    }

    // The rows about `subject`, as "state: rule" lines.
    QStringList RowsOf(const QString& subject)
    {
        QStringList rows;
        const QTableWidget& table = List().Table();
        const QString prefix = QStringLiteral("Station health, %1: ").arg(subject);
        for (int row = 0; row < table.rowCount(); ++row) {
            const QString rule = table.item(row, CAlarmListWindow::kRule)->text();
            if (rule.startsWith(prefix)) {
                rows << table.item(row, CAlarmListWindow::kState)->text() + QStringLiteral(": ") +
                            rule.mid(prefix.size());
                EXPECT_TRUE(table.item(row, CAlarmListWindow::kValue)->text().isEmpty());
            }
        }
        return rows;
    }

    // The receiver's requests about `subject`, as their events, each checked for its signature.
    std::vector<std::string> PostedEvents(const std::string& subject)
    {
        std::vector<std::string> events;
        for (const std::string& line : test::Lines(received)) {
            if (line.find("\"health\": \"" + subject + "\"") == std::string::npos) {
                continue;
            }
            EXPECT_NE(line.find("\"signed\": true"), std::string::npos) << line;
            for (const char* event : {"opened", "closed", "occurred"}) {
                if (line.find(std::string("\"event\": \"") + event + "\"") != std::string::npos) {
                    events.emplace_back(event);
                }
            }
        }
        return events;
    }

    QTemporaryDir folder;
    const std::string received =
        QDir(folder.path()).filePath(QStringLiteral("received.jsonl")).toStdString();
    test::RecordingSink sink;
    std::unique_ptr<CMainFrame> frame;
};

// The log's disk offers a few kilobytes, so that at the rate the log grows it lasts under a
// day: the alarm opens; space freed ends it.
TEST_F(HealthAlarmWindow, AFillingDiskIsListedShownAndPostedOnceEachWay)
{
    test::Receiver receiver(0, kSecret, received);
    ASSERT_GT(receiver.Port(), 0);
    OpenWindowPostingTo(receiver);
    std::atomic<std::uint64_t> free{4096};
    frame->View().HealthAlarms().SetFreeSpaceSource(
        [&free](const std::string&) { return std::optional<std::uint64_t>(free.load()); });
    ASSERT_TRUE(StartLogInto(*frame, QDir(folder.path()).filePath(QStringLiteral("Väg 東京.leq"))));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !RowsOf(QStringLiteral("disk")).isEmpty(); }, 30000));
    EXPECT_TRUE(RowsOf(QStringLiteral("disk"))[0].startsWith(
        QStringLiteral("open: The disk of the log is filling up")))
        << RowsOf(QStringLiteral("disk"))[0].toStdString();
    EXPECT_TRUE(StatusShows(QStringLiteral("The disk of the log is filling up")));

    free = std::uint64_t{1} << 50;
    ASSERT_TRUE(QTest::qWaitFor([&] { return RowsOf(QStringLiteral("disk")).size() >= 2; }, 30000));
    EXPECT_TRUE(RowsOf(QStringLiteral("disk"))[1].startsWith(QStringLiteral("closed: ")));
    EXPECT_FALSE(StatusLine()->isVisible());
    // A few more records with room to spare change nothing.
    QTest::qWait(2500);
    EXPECT_EQ(RowsOf(QStringLiteral("disk")).size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return PostedEvents("disk").size() >= 2; }, 20000));
    EXPECT_EQ(PostedEvents("disk"), (std::vector<std::string>{"opened", "closed"}));
    const std::vector<std::string> lines = test::Lines(received);
    ASSERT_FALSE(lines.empty());
    // The receiver writes what is not ASCII escaped.
    EXPECT_NE(lines[0].find(R"("log": "V\u00e4g \u6771\u4eac.leq")"), std::string::npos)
        << lines[0];
}

// The wall clock set an hour back between two looks: one row and one request, and a status line
// that names it for a while, as a jump has no end of its own.
TEST_F(HealthAlarmWindow, AClockJumpIsOneRowOneRequestAndALineInTheStatusBar)
{
    test::Receiver receiver(0, kSecret, received);
    ASSERT_GT(receiver.Port(), 0);
    OpenWindowPostingTo(receiver);
    // The real clocks, the wall an hour behind from the third look on.
    std::atomic<int> looks{0};
    frame->View().HealthAlarms().SetClockSource([&looks] {
        CHealthAlarms::ClockReading now = CHealthAlarms::SystemClocks();
        now.wall -= looks++ >= 2 ? 3600.0 : 0.0;
        return now;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RowsOf(QStringLiteral("clock")).isEmpty(); }, 15000));
    QTest::qWait(2500);
    const QStringList rows = RowsOf(QStringLiteral("clock"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("occurred: The clock jumped back by 3600 s")))
        << rows[0].toStdString();
    EXPECT_TRUE(StatusShows(QStringLiteral("The clock jumped back by 3600 s")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PostedEvents("clock").empty(); }, 20000));
    EXPECT_EQ(PostedEvents("clock"), (std::vector<std::string>{"occurred"}));
}

}  // namespace
}  // namespace quorvant
