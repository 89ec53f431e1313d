/*
 * Tests the pool that serves many timers from one base tick. Recorders are the targets: they
 * append each timer event to a journal shared by the test, with the tick, their name and the timer
 * id. RunTicks calls OnBaseTick by hand, which makes the deliveries exact, while one test lets the
 * pool's own timer run in an event loop. Only one pool exists at a time, so each test deletes it
 * and the next starts with an empty one.
 */
#include "core/qt/CTimerPool.h"

#include <QEventLoop>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using quorvant::CTimerPool;

namespace {

struct Delivery {
    int tick;
    std::string target;
    int id;
    bool operator==(const Delivery&) const = default;
};

// GoogleTest prints the entries with this when two journals differ.
std::ostream& operator<<(std::ostream& out, const Delivery& d)
{
    return out << "{tick " << d.tick << ", " << d.target << ", id " << d.id << "}";
}

// Writes every timer event it receives into a shared journal.
class Recorder : public QObject {
public:
    // Journal and tick are kept as references to the fixture's members, so a recorder must not
    // outlive the fixture. Reading the tick through the reference gives its value at the time of
    // the event.
    Recorder(std::string name, std::vector<Delivery>& journal, const int& tick)
        : m_name(std::move(name)), m_journal(journal), m_tick(tick)
    {
    }
    std::function<void()> onTimer;

protected:
    void timerEvent(QTimerEvent* event) override
    {
        m_journal.push_back({m_tick, m_name, event->timerId()});
        if (onTimer) {
            onTimer();
        }
    }

private:
    std::string m_name;
    std::vector<Delivery>& m_journal;
    const int& m_tick;
};

class CTimerPoolTest : public testing::Test {
protected:
    void SetUp() override
    {
        pool = CTimerPool::Instance();
        ASSERT_NE(pool, nullptr);
    }
    // The recorders are locals of the test body and already gone here, so the pool is destroyed
    // while its entries refer to dead targets.
    void TearDown() override { delete pool; }

    std::unique_ptr<Recorder> MakeRecorder(const std::string& name)
    {
        return std::make_unique<Recorder>(name, journal, tick);
    }
    void RunTicks(int count)
    {
        // Counts with the member, not a local, because the recorders read it. Each call starts
        // again at tick 0.
        for (tick = 0; tick < count; ++tick) {
            pool->OnBaseTick();
        }
    }

    CTimerPool* pool = nullptr;
    std::vector<Delivery> journal;
    int tick = 0;
};

}  // namespace

TEST(CTimerPoolDivisor, IsThePeriodInBaseTicksRoundedAndAtLeastOne)
{
    // The base tick is 50 ms: 74 / 50 = 1.48 rounds to 1, 75 / 50 = 1.5 to 2, 130 / 50 = 2.6 to 3.
    // Periods of 0 and 20 ms would round to 0 and are raised to 1.
    const struct {
        int periodMs;
        int divisor;
    } cases[] = {{0, 1}, {20, 1}, {50, 1}, {74, 1}, {75, 2}, {100, 2}, {130, 3}, {1000, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(CTimerPool::DivisorFor(c.periodMs), c.divisor) << c.periodMs << " ms";
    }
}

TEST_F(CTimerPoolTest, EachEntryFiresOnTheFirstTickAndThenEveryDivisorTicksInListOrder)
{
    auto slow = MakeRecorder("slow");
    auto fast = MakeRecorder("fast");
    EXPECT_EQ(pool->Add(slow.get(), 7, 130), 7);
    EXPECT_EQ(pool->Add(fast.get(), 3, 100), 3);
    EXPECT_EQ(pool->Add(slow.get(), 8, 20), 8);
    RunTicks(4);
    // 130 ms gives divisor 3 (ticks 0 and 3), 100 ms gives 2 (ticks 0 and 2) and 20 ms gives 1
    // (every tick). Within a tick the order is that of the Add calls, not of ids or periods.
    const std::vector<Delivery> expected = {
        {0, "slow", 7}, {0, "fast", 3}, {0, "slow", 8}, {1, "slow", 8},
        {2, "fast", 3}, {2, "slow", 8}, {3, "slow", 7}, {3, "slow", 8},
    };
    EXPECT_EQ(journal, expected);
}

TEST_F(CTimerPoolTest, AddingAPairTwiceKeepsOneEntryAndRemoveTakesItOut)
{
    auto target = MakeRecorder("t");
    EXPECT_EQ(pool->Add(target.get(), 5, 100), 5);
    // The pair of target and id identifies an entry; another period does not make a second one,
    // and the call still returns the id.
    EXPECT_EQ(pool->Add(target.get(), 5, 500), 5);
    EXPECT_EQ(pool->EntryCount(), 1);
    EXPECT_EQ(pool->Add(target.get(), 6, 100), 6);
    EXPECT_EQ(pool->EntryCount(), 2);

    EXPECT_TRUE(pool->Remove(target.get(), 5));
    EXPECT_FALSE(pool->Remove(target.get(), 5));
    // 0 is the answer to a refused Add.
    EXPECT_EQ(pool->Add(nullptr, 1, 100), 0);
    RunTicks(1);
    EXPECT_EQ(journal, (std::vector<Delivery>{{0, "t", 6}}));
}

TEST_F(CTimerPoolTest, ADestroyedTargetKeepsItsEntryButReceivesNothing)
{
    auto gone = MakeRecorder("gone");
    auto stays = MakeRecorder("stays");
    pool->Add(gone.get(), 1, 50);
    pool->Add(stays.get(), 1, 50);
    gone.reset();
    RunTicks(2);
    EXPECT_EQ(journal, (std::vector<Delivery>{{0, "stays", 1}, {1, "stays", 1}}));
    EXPECT_EQ(pool->EntryCount(), 2);

    // A new object, perhaps at the old address, is a target of its own.
    auto successor = MakeRecorder("successor");
    EXPECT_EQ(pool->Add(successor.get(), 1, 50), 1);
    // The dead target's entry has the same id but must not be taken for the successor's, so this
    // is a third entry.
    EXPECT_EQ(pool->EntryCount(), 3);
}

TEST_F(CTimerPoolTest, ChangingTheListFromATimerHandlerIsRefusedInsteadOfHanging)
{
    auto target = MakeRecorder("t");
    // Both start with the opposite of what is expected, so a handler that never ran would fail the
    // test too.
    int addResult = -1;
    bool removeResult = true;
    target->onTimer = [&] {
        addResult = pool->Add(target.get(), 2, 50);
        removeResult = pool->Remove(target.get(), 1);
    };
    pool->Add(target.get(), 1, 50);
    // The handler runs inside OnBaseTick, while the pool is still going through its list.
    RunTicks(1);
    EXPECT_EQ(addResult, 0);
    EXPECT_FALSE(removeResult);
    EXPECT_EQ(pool->EntryCount(), 1);
}

TEST_F(CTimerPoolTest, TheBaseTimerDeliversThroughTheEventLoop)
{
    auto target = MakeRecorder("t");
    pool->Add(target.get(), 4, 100);
    QEventLoop loop;
    QTimer::singleShot(450, &loop, &QEventLoop::quit);
    loop.exec();
    // About four events in 450 ms; a loaded machine may deliver fewer, never none.
    EXPECT_GE(journal.size(), 2u);
    // The upper bound shows that the 100 ms period is kept: an event on every 50 ms base tick
    // would give about nine.
    EXPECT_LE(journal.size(), 5u);
}

TEST(CTimerPoolInstance, IsOnePoolUntilDestroyed)
{
    CTimerPool* first = CTimerPool::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CTimerPool::Instance(), first);
    delete first;
    // Deleting the pool must also make Instance forget it, or this call would return a dangling
    // pointer. The addresses are not compared, since the new pool may get the old one's memory.
    CTimerPool* second = CTimerPool::Instance();
    ASSERT_NE(second, nullptr);
    delete second;
}
