#pragma once

#include <cstdint>
#include <optional>

namespace quorvant {

// What the remaining-Leq budget needs to follow the guideline periods of the log in force.
class IPeriodSyncSource {
public:
    virtual ~IPeriodSyncSource() = default;

    // The guideline period length (s) the budget must follow: present only while period sync mode
    // is on and the log information in force is a British or British Industrial one.
    virtual std::optional<std::uint32_t> SyncedPeriodLength() const = 0;

    // The current absolute time, seconds since 1970.
    virtual std::int64_t Now() const = 0;
};

}  // namespace quorvant
