#include "leq/CRollingSeriesBuilder.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Energy.h"
#include "leq/CLeqData.h"
#include "leq/HugePageAdvice.h"
#include "leq/SpanAccumulator.h"

namespace quorvant {

namespace {

__extension__ typedef __float128 Quad;

constexpr double kLongDoubleUnit = 0x1p-64;  // unit roundoff of the x87 extended format
constexpr double kQuadUnit = 0x1p-113;
constexpr double kDoubleUnit = 0x1p-53;
// Beyond this the walk-back sums of whole seconds are no longer exact in a double.
constexpr double kExactSecondsLimit = 0x1p53;
// A window whose relative uncertainty exceeds this is not worth certifying.
constexpr double kWorthCertifying = 1e-9;

// Running sums of a series from record 0, with the bound of their own rounding.
struct PrefixSums {
    std::vector<Quad> energy;    // energy[k]: sum of the interval energies of records < k
    std::vector<Quad> duration;  // duration[k]: sum of the durations of records < k
    std::vector<std::uint32_t> positiveDurations;
    std::vector<double> seconds;  // the walk-back seconds (durations rounded half up)
};

template <class T>
void ReserveLarge(std::vector<T>& values, std::size_t count)
{
    values.reserve(count);
    AdviseHugePages(values.data(), values.capacity() * sizeof(T));
}

// Relative bound of the rounding of a sequential sum of `terms` non-negative numbers.
double SequentialSumBound(std::size_t terms, double unit)
{
    const double n = static_cast<double>(terms);
    return n * unit / (1.0 - n * unit);
}

template <class Record>
std::optional<PrefixSums> MakePrefixSums(const std::vector<Record>& records)
{
    PrefixSums sums;
    const std::size_t count = records.size();
    // Filled in order, never zeroed first: each array is written once.
    ReserveLarge(sums.energy, count + 1);
    ReserveLarge(sums.duration, count + 1);
    ReserveLarge(sums.positiveDurations, count + 1);
    ReserveLarge(sums.seconds, count + 1);
    sums.energy.push_back(0);
    sums.duration.push_back(0);
    sums.positiveDurations.push_back(0);
    sums.seconds.push_back(0.0);
    for (std::size_t j = 0; j < count; ++j) {
        const Record& record = records[j];
        const double duration = record.duration;
        const long double energy = SpanAccumulator::EnergyOf(record.intervalLeq, duration);
        const bool timeInOrder = j == 0 || record.time >= records[j - 1].time;
        // A finite energy also rules out an infinite level energy (infinite, or NaN times 0).
        if (!timeInOrder || !std::isfinite(duration) || duration < 0.0 ||
            !std::isfinite(static_cast<double>(energy))) {
            return std::nullopt;
        }
        sums.energy.push_back(sums.energy[j] + static_cast<Quad>(energy));
        sums.duration.push_back(sums.duration[j] + static_cast<Quad>(duration));
        sums.positiveDurations.push_back(sums.positiveDurations[j] + (duration > 0.0 ? 1 : 0));
        sums.seconds.push_back(sums.seconds[j] + std::floor(duration + 0.5));
    }
    if (!(sums.seconds[count] < kExactSecondsLimit)) {
        return std::nullopt;
    }
    return sums;
}

// Follows RollingLeq's walk back as the last record moves forward. The walk from `last` adds
// rounded durations until they reach the rolling seconds, or record 0; the span starts one
// before the earliest record added. All positions only ever move forward.
class WalkBack {
public:
    WalkBack(const PrefixSums& sums, std::uint32_t seconds) : m_sums(sums), m_seconds(seconds) {}

    std::size_t SpanStart(std::size_t last)
    {
        // The latest record k <= last whose durations up to `last` reach the seconds.
        const double target = m_sums.seconds[last + 1] - m_seconds;
        while (m_next <= last && m_sums.seconds[m_next] <= target) {
            ++m_next;
        }
        const std::size_t earliest = m_next;  // one past the latest such k, 0 when none
        return earliest > 2 ? earliest - 2 : 0;
    }

private:
    const PrefixSums& m_sums;
    std::uint32_t m_seconds;
    std::size_t m_next = 0;
};

// Index of the first record at or after `time` and of the last one at or before it, for times
// that never decrease.
template <class Record>
class TimeCursor {
public:
    explicit TimeCursor(const std::vector<Record>& records) : m_records(records) {}
    std::size_t FirstAtOrAfter(std::uint32_t time)
    {
        while (m_first < m_records.size() && m_records[m_first].time < time) {
            ++m_first;
        }
        return m_first;
    }
    std::size_t LastAtOrBefore(std::uint32_t time)
    {
        while (m_last + 1 < m_records.size() && m_records[m_last + 1].time <= time) {
            ++m_last;
        }
        return m_last;
    }

private:
    const std::vector<Record>& m_records;
    std::size_t m_first = 0;
    std::size_t m_last = 0;
};

// Bound of the difference of two prefix sums against the exact sum of the records between.
double DifferenceBound(const std::vector<Quad>& prefix, std::size_t to, double difference)
{
    const double magnitude = static_cast<double>(prefix[to]);
    return 2.02 * static_cast<double>(to) * kQuadUnit * magnitude / difference + kQuadUnit;
}

// The stored float of the Leq over records (first, last] when it is certain, else nothing.
std::optional<float> CertifiedLevel(const PrefixSums& sums, std::size_t first, std::size_t last,
                                    double correction)
{
    const std::size_t from = first + 1;
    const std::size_t to = last + 1;
    const Quad energy = sums.energy[to] - sums.energy[from];
    const Quad time = sums.duration[to] - sums.duration[from];
    if (!(energy > 0) || !(time > 0)) {
        return std::nullopt;
    }
    // Both sides: the per-record sums in extended precision, ours in quadruple precision, plus
    // the conversions and divisions of each.
    const double perRecord = 2.0 * SequentialSumBound(to - from, kLongDoubleUnit);
    // Each quadruple value is narrowed to a double once; the narrowing is part of the bound.
    const double energyValue = static_cast<double>(energy);
    const double timeValue = static_cast<double>(time);
    const double ours = DifferenceBound(sums.energy, to, energyValue) +
                        DifferenceBound(sums.duration, to, timeValue);
    const double uncertainty = 1.01 * (perRecord + ours) + 8.0 * kLongDoubleUnit;
    if (!(uncertainty < kWorthCertifying)) {
        return std::nullopt;
    }
    // The mean in double precision, much cheaper to take the logarithm of: its two narrowings
    // and its division widen u by three units of a double.
    const double meanValue = energyValue / timeValue;
    const double widened = uncertainty + 4.0 * kDoubleUnit;
    double low = 0.0;
    double high = 0.0;
    if (meanValue * (1.0 - widened) >= 1e-38 && meanValue * (1.0 + widened) <= 1e38) {
        // Away from the limits one logarithm does: 10·log10(1 ± u) stays within 4.35·u; the
        // logarithm's own error of a few units in the last place is covered by the slack below.
        const double level = 10.0 * std::log10(meanValue);
        const double spread = 4.35 * widened * 1.01;
        low = level - spread;
        high = level + spread;
    } else {
        const long double mean = static_cast<long double>(energy) / static_cast<long double>(time);
        low = EnergyToLevel(mean * (1.0L - uncertainty));
        high = EnergyToLevel(mean * (1.0L + uncertainty));
    }
    // The logarithms of both sides may differ by a few units in the last place of a double.
    const double slack = std::ldexp(std::max({std::fabs(low), std::fabs(high), 1e-300}), -48);
    const float lowest = static_cast<float>((low - slack) + correction);
    const float highest = static_cast<float>((high + slack) + correction);
    if (lowest != highest || !std::isfinite(lowest)) {
        return std::nullopt;
    }
    return lowest;
}

}  // namespace

void CRollingSeriesBuilder::Build(std::int32_t rollingLength)
{
    m_fallbacks = 0;
    const bool built = m_log.IsOctave() ? BuildSliding(m_log.m_octaveRecords, rollingLength)
                                        : BuildSliding(m_log.m_records, rollingLength);
    if (!built) {
        BuildPerRecord(rollingLength);
        m_fallbacks = m_log.RecordCount();
    }
}

void CRollingSeriesBuilder::BuildPerRecord(std::int32_t rollingLength)
{
    const std::size_t count = m_log.RecordCount();
    std::vector<float>& series = m_log.m_rollingSeries;
    series.clear();
    series.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        series.push_back(static_cast<float>(m_log.RollingSeriesValue(i, rollingLength)));
    }
}

template <class Record>
bool CRollingSeriesBuilder::BuildSliding(const std::vector<Record>& records,
                                         std::int32_t rollingLength)
{
    const std::size_t count = records.size();
    if (count < 2) {
        return false;
    }
    const std::optional<PrefixSums> sums = MakePrefixSums(records);
    if (!sums) {
        return false;
    }
    const double correction = m_log.m_header.leqCorrection;
    const std::uint32_t seconds = static_cast<std::uint32_t>(std::max(rollingLength, 0));
    WalkBack walk(*sums, seconds);
    TimeCursor<Record> from(records);
    TimeCursor<Record> to(records);
    std::vector<float>& series = m_log.m_rollingSeries;
    series.assign(count, 0.0f);
    std::optional<Window> previous;
    for (std::size_t i = 0; i < count; ++i) {
        if (!(std::int64_t{rollingLength} < std::int64_t{records[i].time})) {
            series[i] = records[i].sessionLeq;
            continue;
        }
        const std::uint32_t fromTime = records[walk.SpanStart(i)].time;
        const std::uint32_t toTime = records[i].time;
        if (fromTime == records.front().time && toTime == records.back().time) {
            // The whole log: the stored session Leq, as SpanLeq answers it.
            const double leq = records.back().sessionLeq;
            series[i] = leq > 0.0 ? static_cast<float>(leq) : 0.0f;
            continue;
        }
        const Window window{from.FirstAtOrAfter(fromTime), to.LastAtOrBefore(toTime)};
        if (previous) {
            RewriteSpanWindow(records, *previous, &window);
        }
        previous = window;
        if (sums->positiveDurations[window.last + 1] == sums->positiveDurations[window.first + 1]) {
            // No time beyond the seed: the seed's own level.
            series[i] = static_cast<float>(double{records[window.first].intervalLeq} + correction);
        } else if (const auto level =
                       CertifiedLevel(*sums, window.first, window.last, correction)) {
            series[i] = *level;
        } else {
            series[i] = static_cast<float>(m_log.RollingLeq(i, seconds));
            ++m_fallbacks;
        }
    }
    if (previous) {
        RewriteSpanWindow(records, *previous, nullptr);
    }
    return true;
}

// The span series ends up as the last RollingLeq call that reached each record left it: windows
// only move forward, so each record belongs to the last window that starts at or before it. A
// window is rewritten as soon as the next one is known; what it covers lies before that next
// window, where no later window or per-record call writes.
template <class Record>
void CRollingSeriesBuilder::RewriteSpanWindow(const std::vector<Record>& records,
                                              const Window& window, const Window* next)
{
    if (next != nullptr && next->first == window.first) {
        return;
    }
    const double correction = m_log.m_header.leqCorrection;
    std::vector<float>& span = m_log.m_spanSeries;
    if (span.size() < records.size()) {
        span.resize(records.size(), 0.0f);
    }
    const std::size_t end =
        next != nullptr ? std::min(window.last + 1, next->first) : window.last + 1;
    span[window.first] = static_cast<float>(records[window.first].intervalLeq + correction);
    if (window.first + 1 >= end) {
        return;
    }
    SpanAccumulator running;
    running.Seed(records[window.first].intervalLeq, 0.0);
    for (std::size_t j = window.first + 1; j < end; ++j) {
        running.Add(records[j].intervalLeq, records[j].duration);
        span[j] = running.LevelAsFloat(correction);
    }
}

}  // namespace quorvant
