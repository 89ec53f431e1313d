#include "leq/CatchUpWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quorvant {
namespace {

// On its own thread and without one alike: the steps see marks that only rise, the last one is
// the last announced, and Stop returns only once that step is done.
TEST(CatchUpWorkerTest, StepsFollowTheMarksUpToTheLast)
{
    for (const bool ownThread : {true, false}) {
        SCOPED_TRACE(ownThread ? "own thread" : "inline");
        std::vector<std::size_t> seen;
        std::atomic<bool> stepping{false};
        CatchUpWorker worker(
            [&](std::size_t upTo) {
                stepping = true;
                // Slow enough that marks pile up while it runs.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                seen.push_back(upTo);
                stepping = false;
            },
            ownThread);
        for (std::size_t mark = 1; mark <= 50; ++mark) {
            worker.Announce(mark);
        }
        worker.Stop();
        EXPECT_FALSE(stepping);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 50u);
        for (std::size_t k = 1; k < seen.size(); ++k) {
            EXPECT_LT(seen[k - 1], seen[k]);
        }
        if (!ownThread) {
            EXPECT_EQ(seen.size(), 50u);
        }
    }
}

// A step's exception reaches whoever waits for the work, and no step runs after it.
TEST(CatchUpWorkerTest, AFailedStepReachesTheCaller)
{
    std::atomic<int> steps{0};
    const auto failAtThree = [&steps](std::size_t upTo) {
        ++steps;
        if (upTo >= 3) {
            throw std::runtime_error("step failed");
        }
    };
    CatchUpWorker threaded(failAtThree, true);
    threaded.Announce(3);
    EXPECT_THROW(threaded.Stop(), std::runtime_error);
    threaded.Announce(4);
    EXPECT_NO_THROW(threaded.Stop());
    EXPECT_EQ(steps, 1);

    steps = 0;
    CatchUpWorker inlineWorker(failAtThree, false);
    inlineWorker.Announce(2);
    EXPECT_THROW(inlineWorker.Announce(3), std::runtime_error);
    EXPECT_EQ(steps, 2);
}

}  // namespace
}  // namespace quorvant
