#pragma once

#include <mutex>

namespace quorvant {

// The program's one cross-thread lock. Recursive on purpose: an owner that already holds it may
// call into code of its own that locks again (changing the weighting resets the Leq state, and
// both lock the measurement lock).
class CMutex {
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;
    virtual ~CMutex() = default;

    void Lock();
    void Unlock();
    // Enters only when no other thread holds the lock; never waits.
    bool TryLock();

private:
    std::recursive_mutex m_mutex;
};

}  // namespace quorvant
