/*
 * Checks that the owner of a CMutex may lock it repeatedly and that it comes free only after as
 * many unlocks.
 */
#include "core/CMutex.h"

#include <gtest/gtest.h>

#include <future>

using quorvant::CMutex;

namespace {

// The owner's own TryLock would succeed, so the probe runs on a thread of its own. It releases
// what it took there, leaving the mutex as it was.
bool TryLockFromAnotherThread(CMutex& mutex)
{
    return std::async(std::launch::async,
                      [&mutex] {
                          const bool taken = mutex.TryLock();
                          if (taken) {
                              mutex.Unlock();
                          }
                          return taken;
                      })
        .get();
}

}  // namespace

TEST(CMutex, OwnerMayLockAgainAndMustUnlockAsOften)
{
    CMutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());  // a third time, without waiting
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_FALSE(TryLockFromAnotherThread(mutex)) << "still held once";
    mutex.Unlock();
    EXPECT_TRUE(TryLockFromAnotherThread(mutex)) << "free after as many unlocks as locks";
}
