// When the engine hands the log to the e-mail notifier: periodically while logging and when a
// log is finished, on a hand-driven clock.
#include <gtest/gtest.h>

#include "MonitorFakes.h"
#include "core/FixedText.h"
#include "monitor/IMailWakeHook.h"

namespace quorvant::test {
namespace {

class RecordingMailHook : public IMailWakeHook {
public:
    Schedule MailSchedule() const override { return schedule; }
    void PrepareMail(const std::string& logFileName) override
    {
        prepared.push_back(logFileName);
        preparedAtMs.push_back(clock != nullptr ? clock->ms : 0);
    }
    void Wake() override { ++wakes; }
    void ResetCounters() override { ++counterResets; }

    Schedule schedule{true, false, 60};
    const FakeClock* clock = nullptr;
    std::vector<std::string> prepared;
    std::vector<std::uint64_t> preparedAtMs;
    int wakes = 0;
    int counterResets = 0;
};

struct MailRig {
    explicit MailRig(IMailWakeHook::Schedule schedule)
    {
        hook.schedule = schedule;
        rig = std::make_unique<EngineRig>(250, 1.0, &hook);
        hook.clock = &rig->clock;
    }
    // Reads for `seconds` and lets the engine handle what the readings asked for.
    void LogFor(std::uint32_t seconds)
    {
        rig->ReadFor(70.0, seconds);
        rig->engine->ProcessPendingRequests();
    }
    std::string LogFile() const { return GetFixedText(rig->settings.currentLogFile); }

    RecordingMailHook hook;
    std::unique_ptr<EngineRig> rig;
};

TEST(MailTiming, PeriodicMailsFollowTheIntervalOfLogging)
{
    MailRig mail({true, false, 60});
    EXPECT_EQ(mail.hook.counterResets, 1);  // reading started
    mail.rig->StartLog();
    const std::uint64_t startMs = mail.rig->clock.ms;
    mail.LogFor(59);
    EXPECT_TRUE(mail.hook.prepared.empty());
    mail.LogFor(1);
    ASSERT_EQ(mail.hook.prepared.size(), 1u);
    EXPECT_EQ(mail.hook.prepared[0], mail.LogFile());
    EXPECT_EQ(mail.hook.preparedAtMs[0] - startMs, 60000u);
    EXPECT_EQ(mail.hook.wakes, 1);
    mail.LogFor(60);
    ASSERT_EQ(mail.hook.prepared.size(), 2u);
    EXPECT_EQ(mail.hook.preparedAtMs[1] - startMs, 120000u);
    EXPECT_EQ(mail.hook.wakes, 2);

    // Stopping mails the finished file as well.
    mail.rig->engine->StartStopLog(false, true, false);
    mail.rig->engine->ProcessPendingRequests();
    ASSERT_EQ(mail.hook.prepared.size(), 3u);
    EXPECT_EQ(mail.hook.prepared[2], mail.LogFile());
    EXPECT_EQ(mail.hook.wakes, 3);
    EXPECT_GE(mail.hook.counterResets, 2);  // reading started again after the log
}

TEST(MailTiming, OnlyWhenFinishedAndDisabled)
{
    MailRig finished({true, true, 60});
    finished.rig->StartLog();
    finished.LogFor(130);
    EXPECT_TRUE(finished.hook.prepared.empty());
    finished.rig->engine->StartStopLog(false, true, false);
    finished.rig->engine->ProcessPendingRequests();
    EXPECT_EQ(finished.hook.prepared.size(), 1u);
    EXPECT_EQ(finished.hook.wakes, 1);

    MailRig disabled({false, false, 60});
    disabled.rig->StartLog();
    disabled.LogFor(130);
    disabled.rig->engine->StartStopLog(false, true, false);
    disabled.rig->engine->ProcessPendingRequests();
    EXPECT_TRUE(disabled.hook.prepared.empty());
    EXPECT_EQ(disabled.hook.wakes, 0);
}

// A log that cannot be read back would reach its receiver just as unreadable: it is not sent.
TEST(MailTiming, FinishedLogThatCannotBeReloadedIsNotMailed)
{
    MailRig mail({true, true, 60});
    mail.rig->StartLog();
    mail.LogFor(5);
    mail.rig->prompts.loadOk = false;
    mail.rig->engine->StartStopLog(false, true, false);
    mail.rig->engine->ProcessPendingRequests();
    ASSERT_EQ(mail.rig->messages.errors.size(), 1u);
    EXPECT_EQ(mail.rig->messages.errors[0], "Failed to open the logfile!");
    EXPECT_TRUE(mail.hook.prepared.empty());
    EXPECT_EQ(mail.hook.wakes, 0);

    // The next log that reloads is mailed again.
    mail.rig->prompts.loadOk = true;
    mail.rig->StartLog();
    mail.LogFor(5);
    mail.rig->engine->StartStopLog(false, true, false);
    mail.rig->engine->ProcessPendingRequests();
    ASSERT_EQ(mail.hook.prepared.size(), 1u);
    EXPECT_EQ(mail.hook.prepared[0], mail.LogFile());
}

TEST(MailTiming, NoPeriodicMailWithoutALog)
{
    MailRig mail({true, false, 60});
    mail.LogFor(130);
    EXPECT_TRUE(mail.hook.prepared.empty());
}

}  // namespace
}  // namespace quorvant::test
