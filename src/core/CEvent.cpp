/*
 * Lets threads wait on a flag guarded by a mutex and announced through a condition variable. Set
 * raises the flag and wakes waiters; Wait returns once it is up and, for an auto-reset event,
 * lowers it under the same lock, so one waiter takes each signal. Repeated Sets before a Wait
 * count as one.
 */
#include "core/CEvent.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace quorvant {

namespace {
std::atomic<unsigned long> g_eventCounter{0};
}

CEvent::CEvent(const char* name, bool manualReset, bool initiallySignalled)
    : m_name(MakeName(name)), m_manualReset(manualReset), m_signalled(initiallySignalled)
{
}

std::string CEvent::MakeName(const char* name)
{
    // The atomic increment gives concurrent constructors different numbers; the first unnamed
    // event becomes _WCEvent00000001.
    const unsigned long number = ++g_eventCounter;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08lX", number & 0xFFFFFFFFUL);
    const bool named = name != nullptr && name[0] != '\0';
    return std::string(named ? name : "_WCEvent") + suffix;
}

bool CEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    if (m_manualReset) {
        m_changed.notify_all();
    } else {
        m_changed.notify_one();
    }
    return true;
}

bool CEvent::Reset()
{
    if (!m_manualReset) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_signalled = false;
    return true;
}

int CEvent::Wait(unsigned long ms)
{
    std::unique_lock lock(m_mutex);
    const auto isSignalled = [this] { return m_signalled; };
    if (ms == kInfinite) {
        // The predicate covers spurious wake-ups and a Set that came before the wait.
        m_changed.wait(lock, isSignalled);
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms), isSignalled)) {
        return kTimedOut;
    }
    if (!m_manualReset) {
        m_signalled = false;
    }
    return kSignalled;
}

}  // namespace quorvant
