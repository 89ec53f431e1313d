/*
 * Checks the journal line buffer, the health printer writing through it, and the timer wrapper
 * that tells whether its loop still ticks. The journal tests put a CJournalLineBuffer in front of
 * a string stream's buffer, write through an ostream made over it, and compare what has reached
 * the target once both have gone out of scope. The timer test replaces the real timer with a
 * hand-driven one and passes later time points instead of sleeping.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "cli/CJournalLineBuffer.h"
#include "cli/CWatchedReadingTimer.h"
#include "cli/HeadlessMonitorPorts.h"

namespace quorvant::cli {
namespace {

TEST(JournalLineBuffer, EveryLineGetsThePriorityItDoesNotCarryAlready)
{
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        const char* journal;
    };
    const Case cases[] = {
        {"one line", {"quorvant-cli: no device\n"}, "<3>quorvant-cli: no device\n"},
        {"written in pieces", {"quorvant", "-cli: ", "a\nb", "\n"}, "<3>quorvant-cli: a\n<3>b\n"},
        {"its own priority", {"<4>quorvant-cli: quiet\n"}, "<4>quorvant-cli: quiet\n"},
        {"an empty line", {"\n"}, "<3>\n"},
        {"no newline at the end", {"last words"}, "<3>last words\n"},
    };
    for (const Case& test : cases) {
        std::ostringstream target;
        {
            // The inner scope ends before the target is read: "last words" has no newline, and its
            // line is completed only when the buffer goes away. The buffer is declared first so
            // that it outlives the stream that points to it.
            CJournalLineBuffer buffer(target.rdbuf(), JournalPriority::Error);
            std::ostream stream(&buffer);
            for (const std::string& write : test.writes) {
                // Flushing after each piece shows that a flush does not end a line: "quorvant",
                // "-cli: " and "a" still share one prefix, and "b" waits for the newline of the
                // next write.
                stream << write << std::flush;
            }
        }
        EXPECT_EQ(target.str(), test.journal) << test.name;
    }
}

TEST(JournalLineBuffer, PrefixOnlyForTheJournalAndLinesOfThreadsStayWhole)
{
    std::ostringstream plain;
    EXPECT_EQ(JournalPrefix(plain, JournalPriority::Warning), "");

    std::ostringstream target;
    {
        CJournalLineBuffer buffer(target.rdbuf(), JournalPriority::Error);
        std::ostream stream(&buffer);
        // The prefix follows the priority asked for, not the Error the buffer was built with,
        // which would be "<3>".
        EXPECT_EQ(JournalPrefix(stream, JournalPriority::Warning), "<4>");
        const auto writer = [&stream](char letter) {
            for (int i = 0; i < 200; ++i) {
                // One line takes three insertions, so the pieces of both threads can arrive
                // interleaved. The check below passes only if each thread's pieces are put
                // together into a line of their own.
                stream << std::string(10, letter) << std::string(10, letter) << "\n";
            }
        };
        std::thread a(writer, 'a');
        std::thread b(writer, 'b');
        a.join();
        b.join();
    }
    std::istringstream lines(target.str());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        ASSERT_TRUE(line == "<3>" + std::string(20, 'a') || line == "<3>" + std::string(20, 'b'))
            << line;
    }
    // Two threads with 200 lines each: none may be lost or split.
    EXPECT_EQ(count, 400);
}

// The journal tells trouble from its end: a silent device is a warning, its return a notice, a
// record that missed the file an error.
TEST(JournalLineBuffer, HealthAlertsCarryTheirPriorities)
{
    struct Case {
        HealthAlert alert;
        const char* prefix;
    };
    const Case cases[] = {{HealthAlert::ReadingsLost, "<4>"},
                          {HealthAlert::DeviceNotAnswering, "<4>"},
                          {HealthAlert::ReadingsBack, "<5>"},
                          {HealthAlert::LogWriteFailed, "<3>"},
                          {HealthAlert::LogWriteRecovered, "<5>"}};
    for (const Case& test : cases) {
        std::ostringstream target;
        {
            CJournalLineBuffer buffer(target.rdbuf(), JournalPriority::Error);
            std::ostream journal(&buffer);
            CHealthPrinter(journal).OnHealthAlert(test.alert, MonitorHealth{});
        }
        // The alert's prefix replaces the buffer's "<3>" and is not added to it: a warning comes
        // out as "<4>quorvant-cli: ...", not "<3><4>...".
        EXPECT_EQ(target.str(),
                  test.prefix + std::string("quorvant-cli: ") + HealthAlertText(test.alert) + "\n");
        std::ostringstream plain;
        CHealthPrinter(plain).OnHealthAlert(test.alert, MonitorHealth{});
        EXPECT_EQ(plain.str(), "quorvant-cli: " + HealthAlertText(test.alert) + "\n");
    }
}

// Start only keeps the callback and ignores the period; Tick runs it on the calling thread. Tick
// is valid only between Start and Stop, as calling an empty std::function throws.
class ManualTimer : public IReadingTimer {
public:
    bool Start(int, std::function<void(int)> tick) override
    {
        tick_ = std::move(tick);
        return true;
    }
    void Stop() override { tick_ = nullptr; }
    void Tick() { tick_(kReadingTimerId); }

private:
    std::function<void(int)> tick_;
};

TEST(WatchedReadingTimer, AliveWhileItTicksOrIsStopped)
{
    using namespace std::chrono_literals;
    ManualTimer timer;
    CWatchedReadingTimer loop(timer);
    const auto now = CWatchedReadingTimer::Clock::now;
    EXPECT_TRUE(loop.AliveAt(now() + 1h, 1s)) << "never started";

    int ticks = 0;
    ASSERT_TRUE(loop.Start(250, [&ticks](int) { ++ticks; }));
    EXPECT_TRUE(loop.AliveAt(now(), 1s));
    // Start itself counts as a sign of life: with a limit of 1 s the loop is alive right away, but
    // not 2 s later if no tick came.
    EXPECT_FALSE(loop.AliveAt(now() + 2s, 1s)) << "started, then no tick";
    // The tick must do two things: reach the callback given to the wrapper, and renew the time
    // from which the 1 s limit is counted.
    timer.Tick();
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(loop.AliveAt(now() + 500ms, 1s));
    EXPECT_FALSE(loop.AliveAt(now() + 2s, 1s));
    loop.Stop();
    EXPECT_TRUE(loop.AliveAt(now() + 1h, 1s)) << "stopped on purpose";
}

}  // namespace
}  // namespace quorvant::cli
