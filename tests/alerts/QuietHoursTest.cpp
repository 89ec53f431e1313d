/*
 * Tests quiet hours on two levels: the clock arithmetic of QuietHours, and the webhook and mail
 * delivery that must obey it. The arithmetic tests pin a time zone and compare against instants
 * built by Local or, around clock changes, by Utc. The delivery tests share a fixture whose clock
 * is a plain variable, so a night ends by assignment, while real sleeps only give a sender the
 * chance to send too early. What arrived is read back from a local receiver or SMTP sink.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "LeqTestSupport.h"
#include "ScopedTimeZone.h"
#include "SmtpSink.h"
#include "WebhookReceiver.h"
#include "alerts/CAlarmChannels.h"
#include "alerts/CAlertSender.h"
#include "alerts/QuietHours.h"
#include "core/FixedText.h"

namespace quorvant {
namespace {

using test::AwaitLines;
using test::Lines;
using test::ScopedTimeZone;

// A local clock time of the zone in force, as seconds since 1970.
std::int64_t Local(int year, int month, int day, int hour, int minute)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // -1 lets mktime decide whether summer time holds on that date; 0 would shift summer dates by
    // the offset in zones that have it.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

// Independent of the zone in force, so it can name both passes of an hour that the local clock
// repeats.
std::int64_t Utc(int year, int month, int day, int hour, int minute)
{
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    return static_cast<std::int64_t>(timegm(&utc));
}

// For texts that must parse; a failure is reported with the parser's message but does not stop the
// test.
QuietHours Hours(const char* text)
{
    QuietHours hours;
    std::string error;
    EXPECT_TRUE(QuietHours::Parse(text, hours, error)) << error;
    return hours;
}

TEST(QuietHours, OnlyTwoDifferentClockTimesRead)
{
    EXPECT_EQ(Hours("23:00-07:00").Text(), "23:00-07:00");
    EXPECT_EQ(Hours("00:00-23:59").Text(), "00:00-23:59");
    // Each entry breaks one rule, among them a missing end, hour 24, a one-digit hour, equal start
    // and end, minute 60 and a trailing character.
    for (const char* bad : {"23:00", "24:00-07:00", "7:00-08:00", "23:00-23:00", "23:60-07:00",
                            "aa:bb-cc:dd", "23:00-07:00x", "", "-"}) {
        QuietHours hours;
        std::string error;
        EXPECT_FALSE(QuietHours::Parse(bad, hours, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// The same local night in zones with and without summer time, 30-minute offsets included.
TEST(QuietHours, ANightAcrossMidnightHoldsUntilItsLocalEnd)
{
    for (const char* zone : {"UTC", "Europe/Stockholm", "America/New_York", "Asia/Tokyo",
                             "Australia/Lord_Howe", "Asia/Kolkata"}) {
        // Must come before the calls to Local, since mktime uses the zone in force at the time of
        // the call.
        ScopedTimeZone pinned(zone);
        const QuietHours night = Hours("23:00-07:00");
        EXPECT_FALSE(night.Inside(Local(2026, 6, 10, 22, 59))) << zone;
        EXPECT_TRUE(night.Inside(Local(2026, 6, 10, 23, 0))) << zone;
        EXPECT_TRUE(night.Inside(Local(2026, 6, 11, 0, 0))) << zone;
        EXPECT_TRUE(night.Inside(Local(2026, 6, 11, 6, 59))) << zone;
        EXPECT_FALSE(night.Inside(Local(2026, 6, 11, 7, 0))) << zone;
        // The 17 extra seconds show that the end is a whole clock time, not the start plus some
        // number of minutes.
        EXPECT_EQ(night.EndAfter(Local(2026, 6, 10, 23, 30) + 17), Local(2026, 6, 11, 7, 0))
            << zone;
        // Outside the span the given time itself comes back, meaning there is nothing to wait for.
        EXPECT_EQ(night.EndAfter(Local(2026, 6, 11, 12, 0)), Local(2026, 6, 11, 12, 0)) << zone;
        const QuietHours lunch = Hours("12:00-13:30");
        EXPECT_TRUE(lunch.Inside(Local(2026, 6, 11, 13, 29))) << zone;
        EXPECT_FALSE(lunch.Inside(Local(2026, 6, 11, 13, 30))) << zone;
        // A span within one day must not be taken as one that wraps around midnight.
        EXPECT_FALSE(lunch.Inside(Local(2026, 6, 11, 0, 0))) << zone;
    }
}

// The nights the clocks change in Stockholm: the night is an hour shorter in spring and an hour
// longer in autumn, and a span in the hour that does not exist ends when the clock leaps past.
TEST(QuietHours, ANightWithAChangeOfSummerTimeEndsByTheWallClock)
{
    ScopedTimeZone stockholm("Europe/Stockholm");
    const QuietHours night = Hours("23:00-07:00");
    // 2026-03-29 02:00 CET becomes 03:00 CEST; 2026-10-25 03:00 CEST becomes 02:00 CET.
    const std::int64_t springStart = Utc(2026, 3, 28, 22, 0);  // 23:00 CET
    EXPECT_TRUE(night.Inside(springStart));
    // 22:00 to 05:00 UTC is 7 hours, although the wall clock suggests 8.
    EXPECT_EQ(night.EndAfter(springStart), Utc(2026, 3, 29, 5, 0));   // 07:00 CEST
    const std::int64_t autumnStart = Utc(2026, 10, 24, 21, 0);        // 23:00 CEST
    // 21:00 to 06:00 UTC is 9 hours, because 02:00 to 03:00 is passed twice.
    EXPECT_EQ(night.EndAfter(autumnStart), Utc(2026, 10, 25, 6, 0));  // 07:00 CET
    // 02:00-02:30 on 2026-10-25 happens twice; both are quiet.
    const QuietHours twice = Hours("02:00-02:30");
    EXPECT_TRUE(twice.Inside(Utc(2026, 10, 25, 0, 10)));  // 02:10 CEST
    EXPECT_TRUE(twice.Inside(Utc(2026, 10, 25, 1, 10)));  // 02:10 CET
    // From the second 02:10 the end is the second 02:30, 20 minutes on, not the first one, which
    // has already passed.
    EXPECT_EQ(twice.EndAfter(Utc(2026, 10, 25, 1, 10)), Utc(2026, 10, 25, 1, 30));
    // 01:30-02:30 on 2026-03-29: 02:30 never comes; the span ends at 03:00 CEST.
    const QuietHours gap = Hours("01:30-02:30");
    // 00:45 UTC is 01:45 CET, so the wait is 15 minutes, up to the leap at 01:00 UTC.
    EXPECT_EQ(gap.EndAfter(Utc(2026, 3, 29, 0, 45)), Utc(2026, 3, 29, 1, 0));
}

// Gives each delivery test its own directory for the queue and a clock that starts at 23:30,
// inside the quiet hours.
class QuietDelivery : public ::testing::Test {
protected:
    std::function<std::int64_t()> Clock()
    {
        // Captures the fixture, so whatever holds this clock reads later changes of `now`.
        return [this] { return now.load(); };
    }

    test::TempDir dir;
    // Atomic because the test moves the time while a sender may be reading it from another thread.
    std::atomic<std::int64_t> now{Local(2026, 6, 10, 23, 30)};
};

std::string Body(int number)
{
    return "{\"alarm\":" + std::to_string(number) + "}";
}

// Alarms raised at night wait, through a restart, and arrive in order once the night is over;
// none before.
TEST_F(QuietDelivery, AWebhookHeldAtNightGetsEveryAlarmInOrderInTheMorning)
{
    const std::string out = dir.File("received");
    test::Receiver receiver(0, "a-secret-of-some-length", out);
    ASSERT_GT(receiver.Port(), 0);
    const WebhookTarget target{
        "http://127.0.0.1:" + std::to_string(receiver.Port()) + "/", "a-secret-of-some-length", {}};
    std::vector<std::string> states;
    std::mutex lock;
    // Both senders report into the same list, so its first entry comes from the first sender. The
    // list and the mutex are declared ahead of the senders because they are captured by reference.
    const auto listener = [&](const std::string& reason) {
        const std::lock_guard<std::mutex> guard(lock);
        states.push_back(reason);
    };
    std::string error;
    {
        // This block plays the first run of the program: its queue and sender are gone before the
        // same directory is opened again below.
        CAlertQueue queue;
        ASSERT_TRUE(queue.Open(dir.File("queue"), error)) << error;
        CWebhookSender sender(queue, target, listener);
        sender.SetQuietHours(Hours("23:00-07:00"), Clock());
        ASSERT_TRUE(sender.Start());
        ASSERT_TRUE(sender.Raise(Body(1), error));
        ASSERT_TRUE(sender.Raise(Body(2), error));
        // Nothing can be awaited when nothing should happen, so this gives a wrong send time to
        // show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sender.Shutdown();
        // Shutting down must not drop the held alarms; the second queue depends on finding them.
        EXPECT_EQ(queue.Size(), 2u);
    }
    EXPECT_TRUE(Lines(out).empty()) << "sent inside the quiet hours";
    CAlertQueue queue;
    ASSERT_TRUE(queue.Open(dir.File("queue"), error)) << error;
    CWebhookSender sender(queue, target, listener);
    sender.SetQuietHours(Hours("23:00-07:00"), Clock());
    ASSERT_TRUE(sender.Start());
    // One minute before the end, the restarted sender must still hold the two old alarms and the
    // new one.
    now = Local(2026, 6, 11, 6, 59);
    ASSERT_TRUE(sender.Raise(Body(3), error));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(Lines(out).empty()) << "sent a minute early";
    now = Local(2026, 6, 11, 7, 0);
    // This alarm is raised when sending is already allowed, yet it must arrive behind the three
    // that were held.
    ASSERT_TRUE(sender.Raise(Body(4), error));
    const std::vector<std::string> lines = AwaitLines(out, 4, 10);
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The receiver's lines have a space after the colon, though Body writes none.
        EXPECT_NE(lines[i].find("\"alarm\": " + std::to_string(i + 1)), std::string::npos)
            << lines[i];
    }
    sender.Shutdown();
    EXPECT_EQ(queue.Size(), 0u);
    // The listener writes `states` under this mutex, and the second sender still exists here.
    const std::lock_guard<std::mutex> guard(lock);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), "held for the quiet hours 23:00-07:00");
}

// Reads the recipients the sink recorded for the delivery itself, which shows who was really
// mailed; a missing list gives an empty result.
QStringList Recipients(const QJsonObject& mail)
{
    QStringList list;
    for (const QJsonValue& value : mail[QStringLiteral("rcpt_tos")].toArray()) {
        list << value.toString();
    }
    return list;
}

// Of two recipients, the one with quiet hours gets nothing at night; the other is not held up
// for it. In the morning the quiet one gets every alarm, in order.
TEST_F(QuietDelivery, OnlyTheQuietMailRecipientWaits)
{
    test::SmtpSink sink;
    ASSERT_TRUE(sink.Start());
    AlarmMailChannel mail{MakeDefaultEmailRecord(), {}};
    SetFixedText(mail.record.smtpServer, "127.0.0.1");
    mail.record.smtpPort = sink.Port();
    SetFixedText(mail.record.to, "day@example.org, night@example.org");
    SetFixedText(mail.record.from, "station@example.org");
    // The sink is spoken to without TLS. `requireTls` keeps its default, which concerns mail with
    // authentication, and the default record has that off.
    mail.transport.tlsMode = SmtpTlsMode::None;
    CAlarmChannels channels(nullptr);
    QuietPlan plan;
    // The day address has no entry in the plan and so no quiet hours.
    plan.recipients.emplace_back("night@example.org", Hours("23:00-07:00"));
    channels.SetQuietPlan(plan, Clock());
    std::string error;
    ASSERT_TRUE(channels.Start({}, &mail, dir.File("queue"), error)) << error;
    ASSERT_TRUE(channels.Deliver("{}", {"Alarm: one", "first"}, error)) << error;
    ASSERT_TRUE(channels.Deliver("{}", {"Alarm: two", "second"}, error)) << error;
    // Two mails for two alarms: each must name the day address alone, so a mail to both is split
    // by recipient.
    const std::vector<QJsonObject> day = sink.WaitForMails(2);
    ASSERT_EQ(day.size(), 2u);
    for (const QJsonObject& received : day) {
        EXPECT_EQ(Recipients(received), QStringList{QStringLiteral("day@example.org")});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(sink.Mails().size(), 2u) << "the night recipient was mailed at night";
    now = Local(2026, 6, 11, 7, 0);
    ASSERT_TRUE(channels.Deliver("{}", {"Back to normal: one", "third"}, error)) << error;
    // Three alarms for two recipients make six mails, counting the two that arrived at night.
    const std::vector<QJsonObject> all = sink.WaitForMails(6);
    channels.Finish();
    ASSERT_EQ(all.size(), 6u);
    QStringList nightSubjects;
    for (const QJsonObject& received : all) {
        // Mails to the two addresses may arrive interleaved, so order is checked only among those
        // sent to the night address alone.
        if (Recipients(received) == QStringList{QStringLiteral("night@example.org")}) {
            nightSubjects << received[QStringLiteral("headers")]
                                 .toObject()[QStringLiteral("Subject")]
                                 .toString();
        }
    }
    EXPECT_EQ(nightSubjects,
              (QStringList{QStringLiteral("Alarm: one"), QStringLiteral("Alarm: two"),
                           QStringLiteral("Back to normal: one")}));
}

}  // namespace
}  // namespace quorvant
