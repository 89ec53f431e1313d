#include "core/CThread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace quorvant {

namespace {

constexpr int kPriorityIndexCount = 7;

// Nice values for the priority indices idle .. time critical. Linux gives every normal thread the
// same scheduling priority and orders them by nice value, which is per thread. Lowering a
// thread's priority always works; raising it (negative nice) needs privileges an ordinary user
// does not have, and then the thread simply runs at normal priority.
constexpr int kNiceByPriorityIndex[kPriorityIndexCount] = {19, 2, 1, 0, -1, -2, -20};

void ApplyThreadPriority(int priorityIndex)
{
    const int index = std::clamp(priorityIndex, 0, kPriorityIndexCount - 1);
    // Failure (EACCES without privileges) is deliberately ignored, see above.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNiceByPriorityIndex[index]);
}

// Linux has no priority class for a whole process: nice values belong to single threads, and a
// real-time policy needs privileges. The process-priority index is therefore kept but changes
// nothing here; the program itself only ever asks to leave the process class unchanged.
void ApplyProcessPriority(int /*processPriorityIndex*/) {}

}  // namespace

CThread::~CThread()
{
    m_keepRunning = false;
    if (m_hasThread) {
        WaitForEnd(CEvent::kInfinite);
        Join();
    }
}

bool CThread::Start(int priorityIndex, std::size_t stackSize, bool waitUntilStarted,
                    int processPriorityIndex)
{
    if (m_running || Alive()) {
        return false;
    }
    Join();  // an earlier thread that ended late
    m_priorityIndex = priorityIndex;
    m_processPriorityIndex = processPriorityIndex;
    m_waitUntilStarted = waitUntilStarted;
    m_keepRunning = true;
    m_started.Reset();
    if (!CreateThread(stackSize)) {
        m_keepRunning = false;
        return false;
    }
    if (!waitUntilStarted) {
        return true;
    }
    if (m_started.Wait(kStartTimeoutMs) == CEvent::kSignalled) {
        return true;
    }
    m_keepRunning = false;
    return false;
}

bool CThread::CreateThread(std::size_t stackSize)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    if (stackSize > 0) {
        (void)pthread_attr_setstacksize(&attributes,
                                        std::max<std::size_t>(stackSize, PTHREAD_STACK_MIN));
    }
    {
        std::lock_guard lock(m_endMutex);
        m_ended = false;
    }
    const bool created = pthread_create(&m_thread, &attributes, &CThread::ThreadEntry, this) == 0;
    pthread_attr_destroy(&attributes);
    if (!created) {
        MarkEnded();
    }
    m_hasThread = created;
    return created;
}

void* CThread::ThreadEntry(void* self)
{
    static_cast<CThread*>(self)->Body();
    return nullptr;
}

void CThread::Body()
{
    m_running = true;
    ApplyThreadPriority(m_priorityIndex);
    if (m_processPriorityIndex != kKeepProcessPriorityIndex) {
        ApplyProcessPriority(m_processPriorityIndex);
    }
    if (m_waitUntilStarted) {
        m_started.Set();
    }
    RunLoop();
    m_running = false;
    m_started.Set();
    MarkEnded();
}

void CThread::RunLoop()
{
    while (m_keepRunning) {
        bool goOn = false;
        try {
            goOn = RunOnce();
        } catch (...) {
            // An escaping exception would terminate the whole program; it ends this thread only.
            goOn = false;
        }
        if (!goOn) {
            break;
        }
        YieldAfterStep();
    }
}

void CThread::YieldAfterStep() const
{
    if (m_priorityIndex < kNormalPriorityIndex) {
        std::this_thread::yield();
        std::this_thread::yield();
    }
    if (m_priorityIndex <= 0) {
        std::this_thread::yield();
    }
}

bool CThread::Stop()
{
    if (!Alive()) {
        m_running = false;
        return true;
    }
    m_keepRunning = false;
    const bool ended = WaitForEnd(m_priorityIndex <= 0 ? kStopTimeoutIdleMs : kStopTimeoutMs);
    m_running = false;
    if (ended) {
        Join();
    }
    return ended;
}

void CThread::StopAndWait()
{
    if (!Stop()) {
        WaitForEnd(CEvent::kInfinite);
        Join();
    }
}

bool CThread::Alive()
{
    std::lock_guard lock(m_endMutex);
    return m_hasThread && !m_ended;
}

bool CThread::WaitForEnd(unsigned long ms)
{
    std::unique_lock lock(m_endMutex);
    const auto ended = [this] { return m_ended; };
    if (ms == CEvent::kInfinite) {
        m_endChanged.wait(lock, ended);
        return true;
    }
    return m_endChanged.wait_for(lock, std::chrono::milliseconds(ms), ended);
}

void CThread::Join()
{
    if (m_hasThread) {
        pthread_join(m_thread, nullptr);
        m_hasThread = false;
    }
}

void CThread::MarkEnded()
{
    std::lock_guard lock(m_endMutex);
    m_ended = true;
    m_endChanged.notify_all();
}

}  // namespace quorvant
