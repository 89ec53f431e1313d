#pragma once

#include <QString>

#include <vector>

namespace quorvant {

struct ReadingRateEntry {
    QString text;  // " 125ms", " 1s", ...
    unsigned milliseconds;
};

// The reading rates a log interval allows: no rate above half the interval, 125 ms always.
std::vector<ReadingRateEntry> OfferedReadingRates(double logIntervalSeconds);

// Index of `storedMs` in `rates`; when it is not offered, the second entry if there is one.
int ChosenRateIndex(const std::vector<ReadingRateEntry>& rates, unsigned storedMs);

// The reading rate kept after the log interval changed: a rate slower than half the interval
// becomes 500 ms.
unsigned ReadingRateForInterval(unsigned rateMs, double logIntervalSeconds);

}  // namespace quorvant
