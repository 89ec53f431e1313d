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

    // Const so that the readers of a class that derives the lock can take it too.
    void Lock() const;
    void Unlock() const;
    // Enters only when no other thread holds the lock; never waits.
    bool TryLock() const;

private:
    mutable std::recursive_mutex m_mutex;
};

// Holds a CMutex for the lifetime of a scope.
class CMutexLocker {
public:
    explicit CMutexLocker(const CMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~CMutexLocker() { m_mutex.Unlock(); }
    CMutexLocker(const CMutexLocker&) = delete;
    CMutexLocker& operator=(const CMutexLocker&) = delete;

private:
    const CMutex& m_mutex;
};

}  // namespace quorvant
