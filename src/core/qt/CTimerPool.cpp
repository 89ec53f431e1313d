/*
 * Drives many slow timers from one base timer. Each tick walks the entries, sends an event to
 * those whose phase is zero and advances every phase modulo its divisor. Add, Remove and the tick
 * take the same busy flag, so a call made from inside a handler is turned away. Instance publishes
 * the pool only once its timer runs, and the destructor withdraws it.
 */
#include "core/qt/CTimerPool.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace quorvant {

CTimerPool* CTimerPool::s_instance = nullptr;

CTimerPool* CTimerPool::Instance()
{
    if (s_instance != nullptr) {
        return s_instance;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        return nullptr;
    }
    auto* pool = new CTimerPool();
    // The timer did not start; nothing is published, so a later call tries again.
    if (!pool->m_baseTimer.isActive()) {
        delete pool;
        return nullptr;
    }
    pool->setParent(application);
    s_instance = pool;
    return pool;
}

CTimerPool::CTimerPool()
{
    m_baseTimer.setTimerType(Qt::PreciseTimer);
    m_baseTimer.setInterval(kBasePeriodMs);
    connect(&m_baseTimer, &QTimer::timeout, this, &CTimerPool::OnBaseTick);
    m_baseTimer.start();
}

CTimerPool::~CTimerPool()
{
    m_entries.clear();
    m_baseTimer.stop();
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

int CTimerPool::DivisorFor(int periodMs)
{
    // Multiplying by 0.02 divides by the 50 ms base period, and adding 0.5 rounds to the nearest
    // tick: 120 ms gives 2, 130 ms gives 3. Periods that round to 0 are raised to 1, which also
    // keeps the modulo in OnBaseTick valid.
    const int divisor = static_cast<int>(std::floor(periodMs * 0.02 + 0.5));
    return std::max(divisor, 1);
}

int CTimerPool::Add(QObject* target, int id, int periodMs)
{
    if (target == nullptr || !TakeBusy()) {
        return 0;
    }
    if (Find(target, id) == m_entries.end()) {
        // Phase 0 makes the first event due on the next base tick, not after a full period.
        m_entries.push_back(Entry{target, id, 0, DivisorFor(periodMs)});
    }
    ReleaseBusy();
    return id;
}

bool CTimerPool::Remove(QObject* target, int id)
{
    if (target == nullptr || !TakeBusy()) {
        return false;
    }
    const auto entry = Find(target, id);
    const bool found = entry != m_entries.end();
    if (found) {
        m_entries.erase(entry);
    }
    ReleaseBusy();
    return found;
}

void CTimerPool::OnBaseTick()
{
    // A handler that runs its own event loop can bring a tick in here again; that tick is skipped
    // and advances no phase.
    if (!TakeBusy()) {
        return;
    }
    for (Entry& entry : m_entries) {
        if (entry.phase == 0 && !entry.target.isNull()) {
            QTimerEvent event(entry.id);
            QCoreApplication::sendEvent(entry.target.data(), &event);
        }
        entry.phase = (entry.phase + 1) % entry.divisor;
    }
    ReleaseBusy();
}

bool CTimerPool::TakeBusy()
{
    if (m_busy) {
        return false;
    }
    m_busy = true;
    return true;
}

void CTimerPool::ReleaseBusy()
{
    m_busy = false;
}

std::vector<CTimerPool::Entry>::iterator CTimerPool::Find(const QObject* target, int id)
{
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.target.data() == target && entry.id == id;
    });
}

}  // namespace quorvant
