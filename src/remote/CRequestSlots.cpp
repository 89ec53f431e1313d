/*
 * Hands out a bounded number of slots and queues the ids that get none. Admit serves an id at once
 * or queues it; Release frees a slot and passes it to a queued id through PromoteOne. Two lists
 * hold the entries and two maps hold their counts per address, so each push or erase on a list
 * needs its matching Add, or HasRoomFor and GiveUpOneWaiting decide on wrong counts.
 */
#include "remote/CRequestSlots.h"

#include <algorithm>

namespace quorvant::remote {

// Limits below 1 are raised to 1 and one address cannot have more than the total: (4, 10, 0)
// becomes 4, 4 and 1. As at least one may wait, a queue over its bound holds two or more, so
// GiveUpOneWaiting finds one besides the newcomer.
CRequestSlots::CRequestSlots(int total, int perAddress, int maxWaiting)
    : total_(std::max(1, total)),
      perAddress_(std::clamp(perAddress, 1, std::max(1, total))),
      maxWaiting_(std::max(1, maxWaiting))
{
}

CRequestSlots::Admission CRequestSlots::Admit(Id id, const QByteArray& address)
{
    Release(id);
    Admission admission;
    if (HasRoomFor(address)) {
        served_.push_back({id, address});
        Add(servedFrom_, address, 1);
        admission.served = true;
        return admission;
    }
    waiting_.push_back({id, address});
    Add(waitingFrom_, address, 1);
    while (Waiting() > maxWaiting_) {
        admission.givenUp.push_back(GiveUpOneWaiting(id));
    }
    return admission;
}

std::optional<CRequestSlots::Id> CRequestSlots::Release(Id id)
{
    const auto matches = [id](const Entry& entry) { return entry.id == id; };
    const auto waiting = std::find_if(waiting_.begin(), waiting_.end(), matches);
    if (waiting != waiting_.end()) {
        Add(waitingFrom_, waiting->address, -1);
        waiting_.erase(waiting);
        return std::nullopt;
    }
    const auto served = std::find_if(served_.begin(), served_.end(), matches);
    if (served == served_.end()) {
        return std::nullopt;
    }
    Add(servedFrom_, served->address, -1);
    served_.erase(served);
    return PromoteOne();
}

int CRequestSlots::ServedFrom(const QByteArray& address) const
{
    return CountIn(servedFrom_, address);
}

bool CRequestSlots::Waits(Id id) const
{
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [id](const Entry& entry) { return entry.id == id; });
}

bool CRequestSlots::HasRoomFor(const QByteArray& address) const
{
    return Served() < total_ && ServedFrom(address) < perAddress_;
}

std::optional<CRequestSlots::Id> CRequestSlots::PromoteOne()
{
    auto chosen = waiting_.end();
    // Starting at the per-address limit with a strict comparison keeps the oldest entry on a tie.
    // An address that holds 0 cannot be beaten, which ends the scan.
    int fewest = perAddress_;
    for (auto entry = waiting_.begin(); entry != waiting_.end() && fewest > 0; ++entry) {
        const int held = ServedFrom(entry->address);
        if (held < fewest && HasRoomFor(entry->address)) {
            fewest = held;
            chosen = entry;
        }
    }
    if (chosen == waiting_.end()) {
        return std::nullopt;
    }
    const Id id = chosen->id;
    Add(waitingFrom_, chosen->address, -1);
    Add(servedFrom_, chosen->address, 1);
    served_.push_back(*chosen);
    waiting_.erase(chosen);
    return id;
}

CRequestSlots::Id CRequestSlots::GiveUpOneWaiting(Id keep)
{
    const auto busiest =
        std::max_element(waitingFrom_.begin(), waitingFrom_.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    auto chosen = std::find_if(waiting_.begin(), waiting_.end(), [&](const Entry& entry) {
        return entry.address == busiest->first && entry.id != keep;
    });
    // When the counts tie at 1, the busiest address found may be the newcomer's own, with no other
    // entry; the oldest of the rest goes instead.
    if (chosen == waiting_.end()) {
        chosen = std::find_if(waiting_.begin(), waiting_.end(),
                              [keep](const Entry& entry) { return entry.id != keep; });
    }
    const Id id = chosen->id;
    Add(waitingFrom_, chosen->address, -1);
    waiting_.erase(chosen);
    return id;
}

int CRequestSlots::CountIn(const Counts& counts, const QByteArray& address)
{
    const auto found = counts.find(address);
    return found == counts.end() ? 0 : found->second;
}

void CRequestSlots::Add(Counts& counts, const QByteArray& address, int change)
{
    // Indexing creates a missing count at 0, and a count back at 0 is erased, so the maps do not
    // grow with addresses that have left.
    const int count = (counts[address] += change);
    if (count <= 0) {
        counts.erase(address);
    }
}

}  // namespace quorvant::remote
