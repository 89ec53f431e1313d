/*
 * Checks CEvent as its callers see it: names, auto and manual reset, timeouts and wake-ups between
 * threads. The second constructor argument picks manual reset and the third the initial state.
 * Wait(0) serves as a probe that returns at once, but on an auto-reset event a successful probe
 * also uses up the signal.
 */
#include "core/CEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>
#include <vector>

using quorvant::CEvent;

TEST(CEvent, NamesCarryANewCounterValueOnEveryConstruction)
{
    CEvent first("QuorvMailEvent", true, false);
    CEvent second("QuorvMailEvent", true, false);
    CEvent unnamed;
    const std::regex mailName("QuorvMailEvent[0-9A-F]{8}");
    EXPECT_TRUE(std::regex_match(first.Name(), mailName)) << first.Name();
    EXPECT_TRUE(std::regex_match(second.Name(), mailName)) << second.Name();
    // The same base name twice still gives two names, because the eight hex digits differ.
    EXPECT_NE(first.Name(), second.Name());
    EXPECT_TRUE(std::regex_match(unnamed.Name(), std::regex("_WCEvent[0-9A-F]{8}")))
        << unnamed.Name();
}

TEST(CEvent, AutoResetEventIsTakenByOneWait)
{
    CEvent event(nullptr, false, true);
    EXPECT_EQ(event.Wait(0), CEvent::kSignalled);
    EXPECT_EQ(event.Wait(0), CEvent::kTimedOut);
    event.Set();
    EXPECT_EQ(event.Wait(0), CEvent::kSignalled);
    EXPECT_EQ(event.Wait(0), CEvent::kTimedOut);
}

TEST(CEvent, ManualResetEventStaysSignalledUntilReset)
{
    CEvent event(nullptr, true, false);
    EXPECT_EQ(event.Wait(0), CEvent::kTimedOut);
    event.Set();
    EXPECT_EQ(event.Wait(0), CEvent::kSignalled);
    EXPECT_EQ(event.Wait(0), CEvent::kSignalled);
    EXPECT_TRUE(event.Reset());
    EXPECT_EQ(event.Wait(0), CEvent::kTimedOut);
}

TEST(CEvent, WaitTimesOutAfterTheGivenTime)
{
    CEvent event;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(event.Wait(60), CEvent::kTimedOut);
    // Only the lower bound is checked, since a loaded machine may wake the thread any time later.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(60));
}

TEST(CEvent, SetFromAnotherThreadWakesAWaiter)
{
    CEvent event;
    std::thread setter([&event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        event.Set();
    });
    // The wait has no limit, so a lost Set would hang the test instead of failing it. A Set that
    // comes before the wait is no problem, as the signal stays until it is taken.
    EXPECT_EQ(event.Wait(CEvent::kInfinite), CEvent::kSignalled);
    setter.join();
}

TEST(CEvent, SetReleasesOneWaiterOfAnAutoResetEventButAllOfAManualOne)
{
    for (const bool manualReset : {false, true}) {
        CEvent event(nullptr, manualReset, false);
        std::atomic<int> released{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i) {
            waiters.emplace_back([&] {
                // The limit lets the two waiters that an auto-reset event leaves behind give up,
                // so that the joins below return.
                if (event.Wait(400) == CEvent::kSignalled) {
                    ++released;
                }
            });
        }
        // Gives the three threads time to be waiting when the one Set comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        event.Set();
        for (auto& waiter : waiters) {
            waiter.join();
        }
        EXPECT_EQ(released, manualReset ? 3 : 1) << "manual reset: " << manualReset;
    }
}
