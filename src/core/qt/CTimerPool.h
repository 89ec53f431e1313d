#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace quorvant {

// One shared 50 ms timer on the user-interface thread that fans out slower timer events to many
// objects, so that dozens of small widgets do not each hold a timer of their own.
//
// A registered target receives a QTimerEvent carrying its timer id, delivered synchronously
// through its event() / timerEvent(). Targets are watched with QPointer: one that has been
// destroyed keeps its entry but receives nothing, and a new object that happens to get the same
// address is a different target. Like every timer here, the pool belongs to the user-interface
// thread. A target's timer handler must not call `Add` or `Remove` (the entry list is being
// walked); such a call is refused instead of waiting for a list that cannot come free.
class CTimerPool : public QObject {
public:
    static constexpr int kBasePeriodMs = 50;

    // The single pool, created on first use as a child of the application object. Null when
    // there is no application object or the caller is not on its thread.
    static CTimerPool* Instance();

    ~CTimerPool() override;

    // Registers a periodic timer event of about `periodMs` for (target, id). Returns the id, or
    // 0 when nothing could be added. A pair already listed is left as it is and its id returned.
    int Add(QObject* target, int id, int periodMs);
    // Unregisters the first entry for (target, id); false when there is none.
    bool Remove(QObject* target, int id);

    // Number of base ticks between two events of a timer of `periodMs`.
    static int DivisorFor(int periodMs);
    int EntryCount() const { return static_cast<int>(m_entries.size()); }

    // One base tick; called by the base timer, and directly by tests.
    void OnBaseTick();

private:
    struct Entry {
        QPointer<QObject> target;
        int id;
        int phase;
        int divisor;
    };

    CTimerPool();
    bool TakeBusy();
    void ReleaseBusy();
    std::vector<Entry>::iterator Find(const QObject* target, int id);

    static CTimerPool* s_instance;

    QTimer m_baseTimer;
    // A plain flag rather than a lock: it only keeps the list still while a tick walks it.
    bool m_busy = false;
    std::vector<Entry> m_entries;
};

}  // namespace quorvant
