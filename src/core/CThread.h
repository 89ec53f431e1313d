#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "core/CEvent.h"

namespace quorvant {

// A worker thread that calls one virtual step, `RunOnce`, in a loop until asked to end or until
// the step returns false.
//
// A thread that does not end within the stop timeout is never killed: it may hold its owner's
// lock, and killing it would leave that lock taken for good. `Stop` gives up waiting and returns
// false; the thread finishes the step it is in and, since `KeepRunning` is cleared, ends by
// itself. It is joined later, by the next `Start` or by the destruction of the object.
//
// Because `RunOnce` belongs to the derived class, the derived destructor must end the thread
// before its own members go away: call `StopAndWait()` first thing in it. The base destructor
// waits as well, but by then the derived part is already gone.
class CThread {
public:
    static constexpr int kNormalPriorityIndex = 3;
    static constexpr int kKeepProcessPriorityIndex = 1;
    static constexpr unsigned long kStartTimeoutMs = 5000;
    static constexpr unsigned long kStopTimeoutIdleMs = 5000;
    static constexpr unsigned long kStopTimeoutMs = 2500;

    CThread() = default;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    virtual ~CThread();

    // `priorityIndex` 0..6: idle, lowest, below normal, normal, above normal, highest, time
    // critical. `processPriorityIndex` 0 idle, 1 unchanged, 2 high, 3 real-time. `stackSize` 0
    // takes the default. Refused while an earlier thread of this object is still alive.
    bool Start(int priorityIndex = kNormalPriorityIndex, std::size_t stackSize = 0,
               bool waitUntilStarted = false, int processPriorityIndex = kKeepProcessPriorityIndex);
    // Asks the thread to end and waits for it up to the stop timeout. True when it has ended (or
    // none was running); false when it is still finishing its current step.
    bool Stop();
    // `Stop`, then waits without limit until the thread has ended.
    void StopAndWait();

    // The thread body is inside its loop (cleared by `Stop` even when the thread is late).
    bool Running() const { return m_running; }
    // Cleared to ask the thread to end.
    bool KeepRunning() const { return m_keepRunning; }

protected:
    // One step of work on the worker thread; false ends the thread.
    virtual bool RunOnce() = 0;

private:
    static void* ThreadEntry(void* self);
    void Body();
    void RunLoop();
    void YieldAfterStep() const;
    bool CreateThread(std::size_t stackSize);
    bool Alive();
    bool WaitForEnd(unsigned long ms);
    void Join();
    void MarkEnded();

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_keepRunning{false};
    int m_priorityIndex = kNormalPriorityIndex;
    int m_processPriorityIndex = kKeepProcessPriorityIndex;
    bool m_waitUntilStarted = false;
    // Start handshake. The end is watched with its own flag instead, so that a thread ending
    // between the caller's checks is never missed.
    CEvent m_started{nullptr, true, false};
    std::mutex m_endMutex;
    std::condition_variable m_endChanged;
    bool m_ended = true;
    pthread_t m_thread{};
    bool m_hasThread = false;
};

}  // namespace quorvant
