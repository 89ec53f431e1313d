/*
 * Takes a CThread subclass through start, stop and restart, including a step that throws and one
 * that outlasts the stop timeout. The thread repeats RunOnce until it returns false, throws or is
 * asked to stop. The tests follow it through the atomic step counter and steer it with plain
 * fields, which they set only while no thread is running.
 */
#include "core/CThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

using quorvant::CEvent;
using quorvant::CThread;

namespace {

using Clock = std::chrono::steady_clock;

// Counts its steps; optionally ends after a number of steps, blocks each step on a gate, or
// throws.
class StepThread : public CThread {
public:
    // The thread must be over before this class's fields go. A wait in the base destructor would
    // come too late: by then the fields and this RunOnce no longer exist.
    ~StepThread() override { StopAndWait(); }

    std::atomic<int> steps{0};
    int endAfterSteps = -1;
    CEvent* gate = nullptr;
    std::atomic<bool>* stepFinished = nullptr;
    bool throwOnStep = false;

protected:
    bool RunOnce() override
    {
        // The number of this step, counting from 1. With endAfterSteps = 3, steps 1 and 2 return
        // true and step 3 returns false; a negative value means no limit.
        const int step = ++steps;
        if (throwOnStep) {
            throw std::runtime_error("step failed");
        }
        if (gate != nullptr) {
            gate->Wait(CEvent::kInfinite);
            lastStepOfThisObject = step;  // touches the object after a long wait
            // The flag lives outside the object, so the test can still read it after deleting the
            // thread.
            if (stepFinished != nullptr) {
                *stepFinished = true;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return endAfterSteps < 0 || step < endAfterSteps;
    }

private:
    int lastStepOfThisObject = 0;
};

// Polls every millisecond and gives up after 5 s, so a thread that never gets there fails the test
// instead of hanging it.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(CThread, StartWaitsForTheThreadAndStopEndsIt)
{
    StepThread thread;
    ASSERT_TRUE(thread.Start(3, 0, true, 1));
    EXPECT_TRUE(thread.Running());
    EXPECT_TRUE(thread.KeepRunning());
    EXPECT_FALSE(thread.Start(3, 0, true, 1)) << "already running";
    ASSERT_TRUE(WaitUntil([&] { return thread.steps > 3; }));

    EXPECT_TRUE(thread.Stop());
    EXPECT_FALSE(thread.Running());
    EXPECT_FALSE(thread.KeepRunning());
    const int stepsAtStop = thread.steps;
    // At about 1 ms a step, a thread that was still running would add several steps in this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(thread.steps, stepsAtStop);
}

TEST(CThread, StepReturningFalseEndsTheThreadAndItCanBeStartedAgain)
{
    StepThread thread;
    for (int round = 1; round <= 2; ++round) {
        thread.endAfterSteps = 3 * round;  // the step count runs on across rounds
        ASSERT_TRUE(thread.Start(1, 256 * 1024, false, 1)) << "round " << round;
        // The step count is part of the condition so that "not running" counts only once this
        // round's steps are done: 3 after the first round, 6 after the second.
        ASSERT_TRUE(WaitUntil([&] { return !thread.Running() && thread.steps == 3 * round; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(thread.steps, 3 * round) << "no step after the one that returned false";
    }
    EXPECT_TRUE(thread.Stop()) << "nothing to stop";
}

TEST(CThread, StopBeforeTheThreadHasEnteredItsLoopStillEndsIt)
{
    StepThread thread;
    // Whether Stop overtakes the new thread depends on scheduling, so the race is tried many times
    // on the same object.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(thread.Start(3, 0, false, 1));
        EXPECT_TRUE(thread.Stop());
        EXPECT_FALSE(thread.Running());
    }
}

TEST(CThread, AThrowingStepEndsOnlyItsThread)
{
    StepThread thread;
    thread.throwOnStep = true;
    ASSERT_TRUE(thread.Start(3, 0, true, 1));
    ASSERT_TRUE(WaitUntil([&] { return !thread.Running(); }));
    // The step is counted before it throws, so exactly one shows that the thread did not go on.
    EXPECT_EQ(thread.steps, 1);
}

TEST(CThread, AThreadStuckInItsStepIsLeftToFinishAndTheOwnerWaitsForItAtDestruction)
{
    CEvent gate(nullptr, true, false);
    std::atomic<bool> stepFinished{false};
    auto* thread = new StepThread;
    thread->gate = &gate;
    thread->stepFinished = &stepFinished;
    ASSERT_TRUE(thread->Start(3, 0, true, 1));
    // Once the first step has begun, it can only end through the gate, which is still closed, so
    // Stop is bound to time out.
    ASSERT_TRUE(WaitUntil([&] { return thread->steps == 1; }));

    const auto begin = Clock::now();
    EXPECT_FALSE(thread->Stop()) << "the step has not ended";
    EXPECT_GE(Clock::now() - begin, std::chrono::milliseconds(CThread::kStopTimeoutMs));
    // Running turns false with the request to stop, although the step is still blocked; only the
    // return value of Stop tells that the thread has not ended.
    EXPECT_FALSE(thread->Running());
    EXPECT_FALSE(thread->KeepRunning());
    EXPECT_FALSE(thread->Start(3, 0, false, 1)) << "a second thread would run beside the first";

    // The gate has to be opened from another thread, because the delete below blocks this one
    // until the step is done.
    std::thread releaser([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.Set();
    });
    delete thread;  // must wait for the step, which still uses the object
    EXPECT_TRUE(stepFinished);
    releaser.join();
}

TEST(CThread, ALateThreadEndsByItselfAfterItsStepAndMayBeRestarted)
{
    CEvent gate(nullptr, true, false);
    // Declared after the gate, so it is destroyed first and its thread never waits on an event
    // that is gone.
    StepThread thread;
    thread.gate = &gate;
    ASSERT_TRUE(thread.Start(3, 0, true, 1));
    ASSERT_TRUE(WaitUntil([&] { return thread.steps == 1; }));
    EXPECT_FALSE(thread.Stop());

    gate.Set();
    EXPECT_TRUE(thread.Stop()) << "ends once its step is done";
    EXPECT_EQ(thread.steps, 1) << "no further step after being asked to end";
    // Changing the plain field is allowed here because the Stop above returned true, so no thread
    // reads it any more.
    thread.gate = nullptr;
    EXPECT_TRUE(thread.Start(3, 0, true, 1));
}
