/*
 * Forwards to a recursive mutex; each successful lock needs its own Unlock.
 */
#include "core/CMutex.h"

namespace quorvant {

void CMutex::Lock() const
{
    m_mutex.lock();
}

void CMutex::Unlock() const
{
    m_mutex.unlock();
}

bool CMutex::TryLock() const
{
    return m_mutex.try_lock();
}

}  // namespace quorvant
