#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "limits/HealthChange.h"

namespace quorvant {

// Follows the attempts of every mail the station sends (status mails and alarm mails alike) and
// opens an alarm once they fail a number of times in a row, or have failed for a number of
// seconds; the next mail that goes through closes it. Told from the senders' threads and asked
// from the engine's, so every call takes the watch's own lock.
class MailFailureWatch {
public:
    struct Thresholds {
        std::uint32_t failuresInARow = 3;    // 0: not counted
        std::uint32_t failingSeconds = 600;  // 0: not timed
    };

    explicit MailFailureWatch(Thresholds thresholds) : m_thresholds(thresholds) {}

    // `now` in seconds of a clock that never jumps.
    std::optional<HealthChange> Failed(double now, const std::string& reason);
    std::optional<HealthChange> Sent();
    // A spell of failures also becomes an alarm while no attempt is made.
    std::optional<HealthChange> Tick(double now);

    bool Open() const;

private:
    std::optional<HealthChange> OpenIfDue(double now);

    const Thresholds m_thresholds;
    mutable std::mutex m_lock;
    std::uint32_t m_inARow = 0;
    std::optional<double> m_failingSince;
    std::string m_lastReason;
    bool m_open = false;
};

}  // namespace quorvant
