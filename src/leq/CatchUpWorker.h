#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvant {

// Work that follows a producer: each time the producer says how far it has come, `step(upTo)` is
// run with that mark, on a thread of its own that catches up with the producer while it goes on,
// or right there when no thread was wanted or none could be had. Marks rise; a step that finds
// several announced takes the latest.
class CatchUpWorker {
public:
    CatchUpWorker(std::function<void(std::size_t)> step, bool ownThread);
    // Stops, the worker's exception dropped.
    ~CatchUpWorker();
    CatchUpWorker(const CatchUpWorker&) = delete;
    CatchUpWorker& operator=(const CatchUpWorker&) = delete;

    // Without a thread of its own, a step's exception reaches the caller here. After a step
    // failed, or after Stop, no step runs.
    void Announce(std::size_t upTo);
    // Returns once every announced mark was stepped to, and no step runs after it. The exception
    // of a step on the worker's thread reaches the caller here.
    void Stop();

private:
    void Follow();

    std::function<void(std::size_t)> m_step;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::size_t m_announced = 0;
    bool m_haveMark = false;
    bool m_stopping = false;  // guarded: the thread is to end
    bool m_stopped = false;   // the caller's own: Stop was called
    bool m_broken = false;    // the caller's own: a step failed where it was announced
    std::exception_ptr m_failed;
    std::thread m_thread;
};

}  // namespace quorvant
