#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "limits/HealthChange.h"

namespace quorvant {

// Tells how long the free space on the log's disk lasts at the rate the logs grow, and opens an
// alarm once that is under a number of hours; it closes when the space lasts that long again
// (space freed, or the logs growing more slowly). The rate is that of the last quarter hour, so
// that one large write does not sound the alarm and a restart into a new file does not end it.
class DiskSpaceWatch {
public:
    static constexpr double kRateSpanSeconds = 900.0;
    // A rate needs this much time between the samples it comes from.
    static constexpr double kShortestSpanSeconds = 2.0;

    // 0 hours: never.
    explicit DiskSpaceWatch(double thresholdHours) : m_thresholdHours(thresholdHours) {}

    // `now` in seconds of a forward-only clock; `logBytes` what the run's logs hold altogether
    // (it only grows), `freeBytes` what the disk still offers the logs.
    std::optional<HealthChange> Check(double now, std::uint64_t logBytes, std::uint64_t freeBytes);

    // Bytes per second, none before two samples far enough apart.
    std::optional<double> Rate() const;
    bool Open() const { return m_open; }

private:
    struct Sample {
        double time;
        std::uint64_t bytes;
    };

    const double m_thresholdHours;
    std::deque<Sample> m_samples;
    // A log that stands still (the disk full, the device silent) keeps the last rate it had, so
    // that a full disk never reads as one with time to spare.
    std::optional<double> m_lastRate;
    bool m_open = false;
};

}  // namespace quorvant
