/*
 * Passes a producer's marks to a step function through one slot guarded by a mutex: Announce
 * overwrites the slot and wakes Follow, which empties it and runs the step unlocked. Without a
 * thread, Announce runs the step itself. Announce and Stop belong to one calling thread, as they
 * use m_stopped and m_broken without the lock.
 */
#include "leq/CatchUpWorker.h"

#include <system_error>
#include <utility>

namespace quorvant {

CatchUpWorker::CatchUpWorker(std::function<void(std::size_t)> step, bool ownThread)
    : m_step(std::move(step))
{
    if (ownThread) {
        try {
            m_thread = std::thread([this] { Follow(); });
        } catch (const std::system_error&) {
            // No thread: each step runs where it is announced.
        }
    }
}

CatchUpWorker::~CatchUpWorker()
{
    try {
        Stop();
    } catch (...) {
        // Whoever wanted the worker's outcome called Stop.
    }
}

void CatchUpWorker::Announce(std::size_t upTo)
{
    if (m_stopped || m_broken) {
        return;
    }
    if (!m_thread.joinable()) {
        try {
            m_step(upTo);
        } catch (...) {
            m_broken = true;
            throw;
        }
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_announced = upTo;
        m_haveMark = true;
    }
    m_wake.notify_one();
}

void CatchUpWorker::Stop()
{
    m_stopped = true;
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    // Read without the lock, since the join has ended the thread that writes it; the exchange
    // clears it, so a second Stop does not throw again.
    if (m_failed) {
        std::rethrow_exception(std::exchange(m_failed, nullptr));
    }
}

void CatchUpWorker::Follow()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_haveMark || m_stopping; });
        if (!m_haveMark) {
            return;  // stopping, with every mark stepped to
        }
        const std::size_t upTo = m_announced;
        m_haveMark = false;
        // Released so that Announce never waits for a step: marks 10, 20 and 30 announced
        // meanwhile leave just 30 to take.
        lock.unlock();
        try {
            m_step(upTo);
        } catch (...) {
            lock.lock();
            m_failed = std::current_exception();
            return;
        }
        lock.lock();
    }
}

}  // namespace quorvant
