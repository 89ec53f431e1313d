/*
 * Estimates how many hours of logging the free space allows and reports when that crosses the
 * threshold. Each Check stores a sample of the logs' size, trims the old ones, takes the growth
 * rate from the first and last that remain, and divides the free space by it. m_open remembers the
 * side of the threshold last reported, so a change is told once and not at each look.
 */
#include "limits/DiskSpaceWatch.h"

#include <cstdio>
#include <string>

namespace quorvant {

namespace {

std::string Hours(double hours)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", hours);
    return text;
}

// In megabytes, or in kilobytes under one: a station that logs a few kilobytes an hour is not
// told "0.0 MB an hour".
std::string Megabytes(double bytes)
{
    char text[32];
    if (bytes < 1e6) {
        std::snprintf(text, sizeof text, "%.1f kB", bytes / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    }
    return text;
}

}  // namespace

// Falls back on the last known rate when the samples are too few, too close together or show no
// growth. A rate given here is thus above zero, which the division in Check relies on.
std::optional<double> DiskSpaceWatch::Rate() const
{
    if (m_samples.size() < 2) {
        return m_lastRate;
    }
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    const double span = last.time - first.time;
    if (span < kShortestSpanSeconds) {
        return m_lastRate;
    }
    const double rate = static_cast<double>(last.bytes - first.bytes) / span;
    return rate > 0.0 ? std::optional<double>(rate) : m_lastRate;
}

std::optional<HealthChange> DiskSpaceWatch::Check(double now, std::uint64_t logBytes,
                                                  std::uint64_t freeBytes)
{
    if (m_thresholdHours <= 0.0) {
        return std::nullopt;
    }
    // Sizes must not fall within the deque: Rate subtracts them unsigned, and a smaller last one
    // would wrap to a huge rate.
    if (!m_samples.empty() && logBytes < m_samples.back().bytes) {
        m_samples.clear();  // not the same run's logs: a new start
    }
    m_samples.push_back({now, logBytes});
    // The front is dropped only while the next sample is old enough to take its place. With
    // samples at 0, 600, 1000 and 1600 s, the one at 0 goes and the span becomes 1000 s.
    while (m_samples.size() > 2 && now - m_samples[1].time >= kRateSpanSeconds) {
        m_samples.pop_front();
    }
    const std::optional<double> rate = Rate();
    if (!rate) {
        return std::nullopt;
    }
    m_lastRate = rate;
    // For example, 7.2e9 bytes free at 1e6 bytes a second last 7200 s, or 2 hours.
    const double hoursLeft = static_cast<double>(freeBytes) / *rate / 3600.0;
    const std::string facts = Megabytes(static_cast<double>(freeBytes)) + " free, about " +
                              Hours(hoursLeft) + " hours at the logs' current " +
                              Megabytes(*rate * 3600.0) + " an hour";
    if (!m_open && hoursLeft < m_thresholdHours) {
        m_open = true;
        return HealthChange{HealthChange::Kind::Opened,
                            "The disk of the log is filling up: " + facts + " (alarm under " +
                                Hours(m_thresholdHours) + " hours)."};
    }
    if (m_open && hoursLeft >= m_thresholdHours) {
        m_open = false;
        return HealthChange{HealthChange::Kind::Closed,
                            "The disk of the log has room again: " + facts + "."};
    }
    return std::nullopt;
}

}  // namespace quorvant
