#pragma once

#include <QByteArray>

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <vector>

namespace quorvant::remote {

// Who may have a request read: the slots of connections whose request head (TLS handshake
// included) is being read, bounded in all and per source address. A connection beyond the
// bound waits unserved (it costs a descriptor and nothing else) until a slot comes free and is
// handed the slot then; first the waiting connection of the address that holds the fewest slots,
// the oldest of that address first. So a crowd from one address fills only its own slots,
// everyone else still gets in at once, and a crowd that is held instead of cut off does not
// come back reconnecting as fast as the machine allows. Waiting connections are bounded too;
// over the bound the oldest of the address that keeps the most waiting is given up.
class CRequestSlots {
public:
    using Id = std::uintptr_t;

    struct Admission {
        bool served = false;      // the connection has its slot now; otherwise it waits
        std::vector<Id> givenUp;  // waiting connections to cut off (never the new one)
    };

    CRequestSlots(int total, int perAddress, int maxWaiting);

    Admission Admit(Id id, const QByteArray& address);
    // The connection no longer needs its slot or its place in the queue (its head arrived, it
    // ended, or it gave up); the waiting connection that gets the slot now, if any.
    std::optional<Id> Release(Id id);

    int Served() const { return static_cast<int>(served_.size()); }
    int Waiting() const { return static_cast<int>(waiting_.size()); }
    int ServedFrom(const QByteArray& address) const;
    bool Waits(Id id) const;

private:
    struct Entry {
        Id id;
        QByteArray address;
    };
    using Queue = std::list<Entry>;

    using Counts = std::map<QByteArray, int>;

    bool HasRoomFor(const QByteArray& address) const;
    std::optional<Id> PromoteOne();
    Id GiveUpOneWaiting(Id keep);
    static int CountIn(const Counts& counts, const QByteArray& address);
    static void Add(Counts& counts, const QByteArray& address, int change);

    int total_;
    int perAddress_;
    int maxWaiting_;
    Queue served_;
    Queue waiting_;  // oldest first
    Counts servedFrom_;
    Counts waitingFrom_;
};

}  // namespace quorvant::remote
