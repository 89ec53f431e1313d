#include "leq/CRollingSeriesBuilder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "leq/CLeqData.h"
#include "leq/LevelCertainty.h"
#include "leq/SlidingWindowSums.h"
#include "leq/SpanAccumulator.h"

namespace quorvant {

namespace {

// Beyond this the walk-back sums of whole seconds are no longer exact in a double.
constexpr double kExactSecondsLimit = 0x1p53;
constexpr double kNepersPerDecibel = 0.23025850929940456840;  // ln 10 / 10

// Records whose energy the fast path forms: a level within ±400 dB and a duration of 0 or of
// ordinary size, so that every energy and every sum stays a normal double.
bool Ordinary(double level, double duration)
{
    return std::fabs(level) <= 400.0 &&
           (duration == 0.0 || (duration >= 1e-30 && duration <= 1e30));
}

// Relative bound between an ordinary record's energy as formed here, exp(L·ln10/10)·d in double,
// and as SpanAccumulator forms it, pow(10, L/10)·d in extended precision. Rounding the exponent
// moves an energy by up to 0.23·|L| units of a double (92 at 400 dB) there and twice that here;
// the exponential and the power, taken as within two units in the last place each, and the
// products add at most 10 more.
constexpr double kTermUncertainty = 300.0 * kDoubleUnit;

double FastEnergy(double level, double duration)
{
    return std::exp(level * kNepersPerDecibel) * duration;
}

// PeriodIndexOf for times met mostly in order: the division is done only when a time leaves the
// period found last.
class PeriodCursor {
public:
    explicit PeriodCursor(const PeriodSettings& settings) : m_settings(settings) {}
    std::int64_t operator()(std::uint32_t time)
    {
        const std::int64_t length = m_settings.periodLength;
        const std::int64_t n = std::int64_t{time} + length - m_settings.periodPhase - 1;
        if (n < m_low || n > m_high) {
            m_index = PeriodIndexOf(m_settings, time);
            if (length <= 0) {
                m_low = std::numeric_limits<std::int64_t>::min();
                m_high = std::numeric_limits<std::int64_t>::max();
            } else if (n >= 0) {
                m_low = m_index * length;
                m_high = m_low + length - 1;
            } else {
                m_low = 1;  // no range: negative times are rare enough to divide each time
                m_high = 0;
            }
        }
        return m_index;
    }

private:
    PeriodSettings m_settings;
    std::int64_t m_low = 1;
    std::int64_t m_high = 0;
    std::int64_t m_index = 0;
};

// Rewrites periodLeq record by record as RecomputePeriodLeq does: the energy average since the
// first record of the record's period, plus the correction. Sums in double precision stand in for
// the exact ones. A value they cannot certify is formed from the exact sums, which trail behind
// and are brought up to the record only then: however many values of a period need them, they
// add each record of the period once.
template <class Record>
class PeriodRewriter {
public:
    PeriodRewriter(RecordList<Record>& records, const PeriodSettings& settings, double correction)
        : m_records(records.data()), m_periodOf(settings), m_correction(correction)
    {
    }

    // Record j with its fast energy; records come in order, each once.
    void Take(std::size_t j, double energy, bool ordinary)
    {
        Record& record = m_records[j];
        const std::int64_t period = m_periodOf(record.time);
        if (j == 0 || period != m_period) {
            m_period = period;
            m_start = j;
            m_fast = {};
            m_exact.reset();
        }
        m_fast.Add(energy, record.duration, ordinary);
        if (const auto level = FastValue()) {
            record.periodLeq = *level;
        } else {
            record.periodLeq = ExactValue(j);
            ++m_fallbacks;
        }
    }
    std::size_t Fallbacks() const { return m_fallbacks; }

private:
    struct FastSum {
        double energy = 0.0;
        double time = 0.0;
        double terms = 0.0;
        bool positive = false;  // a duration above 0 so far
        bool ordinary = true;   // every record so far
        void Add(double termEnergy, double duration, bool isOrdinary)
        {
            energy += termEnergy;
            time += duration;
            terms += 1.0;
            positive = positive || duration > 0.0;
            ordinary = ordinary && isOrdinary;
        }
    };

    std::optional<float> FastValue() const
    {
        if (!m_fast.ordinary) {
            return std::nullopt;
        }
        if (!m_fast.positive) {
            // No time yet: the seed's level, as the exact span gives it.
            return static_cast<float>(double{m_records[m_start].intervalLeq} + m_correction);
        }
        // Our two sums in double and the exact two in extended precision, each sequential over
        // non-negative terms, the energies of the records, and each side's division.
        const double uncertainty =
            1.01 * (m_fast.terms * (2.0 * kDoubleUnit + 2.0 * kLongDoubleUnit) + kTermUncertainty) +
            kDoubleUnit + kLongDoubleUnit;
        return CertainLevelFloat(m_fast.energy / m_fast.time, uncertainty, m_correction);
    }
    float ExactValue(std::size_t j)
    {
        if (!m_exact) {
            m_exact.emplace();
            m_exact->Seed(m_records[m_start].intervalLeq, m_records[m_start].duration);
            m_exactNext = m_start + 1;
        }
        for (; m_exactNext <= j; ++m_exactNext) {
            m_exact->Add(m_records[m_exactNext].intervalLeq, m_records[m_exactNext].duration);
        }
        return m_exact->LevelAsFloat(m_correction);
    }

    Record* m_records;
    PeriodCursor m_periodOf;
    double m_correction;
    std::int64_t m_period = 0;
    std::size_t m_start = 0;
    FastSum m_fast;
    std::optional<SpanAccumulator> m_exact;  // the exact sums up to m_exactNext
    std::size_t m_exactNext = 0;
    std::size_t m_fallbacks = 0;
};

// Follows RollingLeq's walk back as the last record moves forward. The walk from `last` adds
// rounded durations until they reach the rolling seconds, or record 0; the span starts one
// before the earliest record added. All positions only ever move forward.
template <class Record>
class WalkBack {
public:
    WalkBack(const RecordList<Record>& records, std::uint32_t seconds)
        : m_records(records.data()), m_seconds(seconds)
    {
    }

    // Record `last` joins the walk; records come in order, each once. False once the sums of
    // whole seconds can no longer be exact.
    bool Take(std::size_t last)
    {
        m_total += Rounded(last);
        return m_total < kExactSecondsLimit;
    }
    // Where RollingLeq's span for the record taken last starts.
    std::size_t SpanStart(std::size_t last)
    {
        // The latest record k <= last whose durations up to `last` reach the seconds.
        const double target = m_total - m_seconds;
        while (m_next <= last && m_nextTotal <= target) {
            m_nextTotal += Rounded(m_next);
            ++m_next;
        }
        const std::size_t earliest = m_next;  // one past the latest such k, 0 when none
        return earliest > 2 ? earliest - 2 : 0;
    }

private:
    // Whole seconds, half up, as RollingLeq counts them.
    double Rounded(std::size_t j) const
    {
        return std::floor(static_cast<double>(m_records[j].duration) + 0.5);
    }

    const Record* m_records;
    std::uint32_t m_seconds;
    double m_total = 0.0;  // of the records taken
    std::size_t m_next = 0;
    double m_nextTotal = 0.0;  // of the records before m_next
};

// Index of the first record at or after `time` and of the last one at or before it, for times
// that never decrease.
template <class Record>
class TimeCursor {
public:
    explicit TimeCursor(const RecordList<Record>& records)
        : m_records(records.data()), m_count(records.size())
    {
    }
    std::size_t FirstAtOrAfter(std::uint32_t time)
    {
        while (m_first < m_count && m_records[m_first].time < time) {
            ++m_first;
        }
        return m_first;
    }
    std::size_t LastAtOrBefore(std::uint32_t time)
    {
        while (m_last + 1 < m_count && m_records[m_last + 1].time <= time) {
            ++m_last;
        }
        return m_last;
    }

private:
    const Record* m_records;
    std::size_t m_count;
    std::size_t m_first = 0;
    std::size_t m_last = 0;
};

// The stored float of the Leq over the records the window sums hold, `terms` of them, when it is
// certain; nothing otherwise.
std::optional<float> CertainWindowLevel(const SlidingWindowSums& sums, std::size_t terms,
                                        double correction)
{
    const double energy = sums.Energy();
    const double time = sums.Time();
    if (!(energy > 0.0) || !(time > 0.0)) {
        return std::nullopt;
    }
    // Our sums' relative errors, taken at a bound the window sums keep to nearly always, which
    // spares two divisions.
    constexpr double kUsualError = 0x1p-41;
    double sumsError = 2.0 * kUsualError;
    if (!(sums.EnergyError() <= kUsualError * energy && sums.TimeError() <= kUsualError * time)) {
        sumsError = sums.EnergyError() / energy + sums.TimeError() / time;
    }
    // The per-record energy and time sums in extended precision, ours, the energies of the
    // records, and the division on each side.
    const double uncertainty =
        1.01 * (2.0 * static_cast<double>(terms) * kLongDoubleUnit + kTermUncertainty + sumsError) +
        kLongDoubleUnit + kDoubleUnit;
    return CertainLevelFloat(energy / time, uncertainty, correction);
}

// The span series as it was before a build, to put back when the walk is given up. A load leaves
// it all zeros, and then it is kept as its length alone.
class SpanSnapshot {
public:
    explicit SpanSnapshot(const std::vector<float>& span)
        : m_size(span.size()), m_zeros(std::all_of(span.begin(), span.end(), [](float value) {
              return std::bit_cast<std::uint32_t>(value) == 0;  // -0 is kept as itself
          }))
    {
        if (!m_zeros) {
            m_values = span;
        }
    }
    void Restore(std::vector<float>& span) const
    {
        if (m_zeros) {
            span.assign(m_size, 0.0f);
        } else {
            span = m_values;
        }
    }

private:
    std::size_t m_size;
    bool m_zeros;
    std::vector<float> m_values;
};

}  // namespace

// Takes the records in order, each once: forms its energy, hands it to the period rewriter, adds
// it to the window sums and checks that the window may walk over it. The window sums hold the
// records after the last one dropped up to the last one taken.
template <class Record>
class CRollingSeriesBuilder::RecordStream {
public:
    RecordStream(const RecordList<Record>& records, PeriodRewriter<Record>& periods)
        : m_records(records.data()), m_periods(periods)
    {
    }

    // Takes the records before `end` not taken yet. False when one of them, or one taken before,
    // stops the walk; the period values are formed all the same.
    bool TakeUntil(std::size_t end)
    {
        for (; m_next < end; ++m_next) {
            Take(m_next);
        }
        return m_walkable;
    }
    // Drops records from the window sums up to and including `first`.
    void DropThrough(std::size_t first)
    {
        while (m_windowStart <= first && m_sums.Size() > 0) {
            const Record& record = m_records[m_windowStart];
            Count(record.duration, Ordinary(record.intervalLeq, record.duration), -1);
            m_sums.Pop();
            ++m_windowStart;
        }
    }
    const SlidingWindowSums& Sums() const { return m_sums; }
    bool AnyPositiveDuration() const { return m_positive > 0; }
    bool AllOrdinary() const { return m_unusual == 0; }

private:
    void Take(std::size_t j)
    {
        const Record& record = m_records[j];
        const double level = record.intervalLeq;
        const double duration = record.duration;
        const bool ordinary = Ordinary(level, duration);
        const double energy = ordinary ? FastEnergy(level, duration) : 0.0;
        m_periods.Take(j, energy, ordinary);
        m_walkable = m_walkable && (j == 0 || record.time >= m_records[j - 1].time) &&
                     std::isfinite(duration) && duration >= 0.0;
        m_sums.Push(energy, ordinary ? duration : 0.0);
        Count(duration, ordinary, 1);
    }
    void Count(double duration, bool ordinary, int step)
    {
        m_positive += duration > 0.0 ? step : 0;
        m_unusual += ordinary ? 0 : step;
    }

    const Record* m_records;  // read without the checked access: this is the hot loop
    PeriodRewriter<Record>& m_periods;
    std::size_t m_next = 0;
    bool m_walkable = true;
    SlidingWindowSums m_sums;
    std::size_t m_windowStart = 0;
    std::ptrdiff_t m_positive = 0;  // records of positive duration in the window sums
    std::ptrdiff_t m_unusual = 0;   // records in the window sums that are not Ordinary
};

void CRollingSeriesBuilder::Build(std::int32_t rollingLength)
{
    m_fallbacks = 0;
    m_periodFallbacks = 0;
    // A walk given up half way leaves the span series as the per-record calls find it.
    const SpanSnapshot spanBefore(m_log.m_spanSeries);
    const bool built = m_log.IsOctave() ? BuildSliding(m_log.m_octaveRecords, rollingLength)
                                        : BuildSliding(m_log.m_records, rollingLength);
    if (!built) {
        spanBefore.Restore(m_log.m_spanSeries);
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
bool CRollingSeriesBuilder::BuildSliding(RecordList<Record>& records, std::int32_t rollingLength)
{
    // The period values change as RecomputePeriodLeq changes them.
    ++m_log.m_rewrites;
    PeriodRewriter<Record> periods(records, m_log.ChosenPeriodSettings(true),
                                   m_log.m_header.leqCorrection);
    RecordStream<Record> stream(records, periods);
    const bool built = records.size() >= 2 && SlideWindow(records, rollingLength, stream);
    // The period values of the records no window reached, or of all when the walk stopped.
    const bool walkable = stream.TakeUntil(records.size());
    m_periodFallbacks = periods.Fallbacks();
    return built && walkable;
}

template <class Record>
bool CRollingSeriesBuilder::SlideWindow(const RecordList<Record>& records,
                                        std::int32_t rollingLength, RecordStream<Record>& stream)
{
    const std::size_t count = records.size();
    const double correction = m_log.m_header.leqCorrection;
    const std::uint32_t seconds = static_cast<std::uint32_t>(std::max(rollingLength, 0));
    WalkBack<Record> walk(records, seconds);
    TimeCursor<Record> from(records);
    TimeCursor<Record> to(records);
    std::vector<float>& series = m_log.m_rollingSeries;
    series.assign(count, 0.0f);
    std::optional<Window> previous;
    for (std::size_t i = 0; i < count; ++i) {
        // Records up to i in order first, so that the cursors below stay inside the log.
        if (!stream.TakeUntil(i + 1) || !walk.Take(i)) {
            return false;
        }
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
        if (!stream.TakeUntil(window.last + 1)) {
            return false;
        }
        stream.DropThrough(window.first);
        if (previous) {
            RewriteSpanWindow(records, *previous, &window);
        }
        previous = window;
        std::optional<float> level;
        if (!stream.AnyPositiveDuration()) {
            // No time beyond the seed: the seed's own level.
            level = static_cast<float>(double{records[window.first].intervalLeq} + correction);
        } else if (stream.AllOrdinary() && Ordinary(records[window.first].intervalLeq, 0.0)) {
            // The seed adds its energy times no time: nothing, unless its energy is infinite
            // or undefined, which makes the whole sum undefined.
            level = CertainWindowLevel(stream.Sums(), window.last - window.first, correction);
        }
        if (!level) {
            level = static_cast<float>(m_log.RollingLeq(i, seconds));
            ++m_fallbacks;
        }
        series[i] = *level;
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
void CRollingSeriesBuilder::RewriteSpanWindow(const RecordList<Record>& records,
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
