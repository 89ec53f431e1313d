#include "core/CMutex.h"

namespace quorvant {

void CMutex::Lock()
{
    m_mutex.lock();
}

void CMutex::Unlock()
{
    m_mutex.unlock();
}

bool CMutex::TryLock()
{
    return m_mutex.try_lock();
}

}  // namespace quorvant
