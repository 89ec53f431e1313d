#include "leq/CRollingSeriesBuilder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

#include "leq/CLeqData.h"
#include "leq/ChunkedWindowSums.h"
#include "leq/FastRecordTerms.h"
#include "leq/HugePageAdvice.h"
#include "leq/LevelCertainty.h"
#include "leq/PendingLevels.h"
#include "leq/PeriodRewriter.h"
#include "leq/RollingBuildSupport.h"
#include "leq/SlidingWindowSums.h"
#include "leq/SpanAccumulator.h"
#include "leq/UniformSpan.h"

namespace quorvant {

using rolling::EnergyBlocks;
using rolling::ExactWindowLevel;
using rolling::FastTerm;
using rolling::kTermUncertainty;
using rolling::Ordinary;
using rolling::PeriodRewriter;
using rolling::WindowLevelUncertainty;

namespace {

// Beyond this the walk-back sums of whole seconds are no longer exact in a double.
constexpr double kExactSecondsLimit = 0x1p53;
constexpr double kNepersPerDecibel = 0.23025850929940456840;  // ln 10 / 10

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
    // Whole seconds, half up, as RollingLeq counts them: floor(d + 0.5), by a conversion to an
    // integer where that truncation is the floor.
    double Rounded(std::size_t j) const
    {
        const double shifted = static_cast<double>(m_records[j].duration) + 0.5;
        if (shifted >= 0.0 && shifted < 0x1p52) {
            return static_cast<double>(static_cast<std::int64_t>(shifted));
        }
        return std::floor(shifted);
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

// The relative uncertainty of the mean energy of the records the window sums hold, `terms` of
// them, against the exact mean; false when the sums cannot stand in for the exact ones.
bool WindowUncertainty(const SlidingWindowSums& sums, std::size_t terms, double& uncertainty)
{
    const double energy = sums.Energy();
    const double time = sums.Time();
    if (!(energy > 0.0) || !(time > 0.0)) {
        return false;
    }
    // Our sums' relative errors, taken at a bound the window sums keep to nearly always, which
    // spares two divisions.
    constexpr double kUsualError = 0x1p-41;
    double sumsError = 2.0 * kUsualError;
    if (!(sums.EnergyError() <= kUsualError * energy && sums.TimeError() <= kUsualError * time)) {
        sumsError = sums.EnergyError() / energy + sums.TimeError() / time;
    }
    uncertainty = WindowLevelUncertainty(terms, sumsError);
    return true;
}

// The span series as it was before a build, to put back when the walk is given up. A load leaves
// it all zeros, and then it is kept as its length alone.
class SpanSnapshot {
public:
    // A series of `count` zeros.
    explicit SpanSnapshot(std::size_t count) : m_size(count), m_zeros(true) {}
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
        : m_records(records.data()), m_energies(records), m_periods(periods)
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
            m_sums.Pop();
            ++m_windowStart;
        }
    }
    // The window sums hold the records from m_windowStart up to the last one taken.
    const SlidingWindowSums& Sums() const { return m_sums; }
    bool AnyPositiveDuration() const { return m_afterLastPositive > m_windowStart; }
    bool AllOrdinary() const { return m_afterLastUnusual <= m_windowStart; }

private:
    void Take(std::size_t j)
    {
        const Record& record = m_records[j];
        const double duration = record.duration;
        const FastTerm term = m_energies.TermOf(j);
        m_periods.Take(j, term.energy, term.ordinary);
        m_walkable = m_walkable && (j == 0 || record.time >= m_records[j - 1].time) &&
                     std::isfinite(duration) && duration >= 0.0;
        m_sums.Push(term.energy, term.duration);
        m_afterLastPositive = duration > 0.0 ? j + 1 : m_afterLastPositive;
        m_afterLastUnusual = term.ordinary ? m_afterLastUnusual : j + 1;
    }

    const Record* m_records;  // read without the checked access: this is the hot loop
    EnergyBlocks<Record> m_energies;
    PeriodRewriter<Record>& m_periods;
    std::size_t m_next = 0;
    bool m_walkable = true;
    SlidingWindowSums m_sums;
    std::size_t m_windowStart = 0;
    // One past the last record taken of positive duration, and of those not Ordinary; 0 for none.
    std::size_t m_afterLastPositive = 0;
    std::size_t m_afterLastUnusual = 0;
};

void CRollingSeriesBuilder::Build(std::int32_t rollingLength)
{
    m_fallbacks = 0;
    m_periodFallbacks = 0;
    // A walk given up half way leaves the span series as the per-record calls find it; a load
    // leaves it to be formed on first use, all zeros.
    const SpanSnapshot spanBefore = m_log.m_spanSeriesPending ? SpanSnapshot(m_log.RecordCount())
                                                              : SpanSnapshot(m_log.m_spanSeries);
    if (m_log.IsOctave() ? BuildUniform(m_log.m_octaveRecords, rollingLength)
                         : BuildUniform(m_log.m_records, rollingLength)) {
        return;
    }
    // The sliding walk works on the span series itself.
    m_log.FormPendingSpanSeries();
    spanBefore.Restore(m_log.m_spanSeries);
    m_fallbacks = 0;
    m_periodFallbacks = 0;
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
    PeriodRewriter<Record> periods = RecordPeriods(records);
    RecordStream<Record> stream(records, periods);
    const bool built = records.size() >= 2 && SlideWindow(records, rollingLength, stream);
    // The period values of the records no window reached, or of all when the walk stopped.
    const bool walkable = stream.TakeUntil(records.size());
    periods.Flush();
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
    AssignZeros(series, count);
    // The values of windows whose fast sums may stand in, and of those that must be formed the
    // exact way, in the order of the records.
    PendingLevels<WindowValue> pending(correction);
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
        if (!stream.AnyPositiveDuration()) {
            // No time beyond the seed: the seed's own level.
            series[i] = static_cast<float>(double{records[window.first].intervalLeq} + correction);
            continue;
        }
        double uncertainty = 0.0;
        // The seed adds its energy times no time: nothing, unless its energy is infinite or
        // undefined, which makes the whole sum undefined.
        const bool fast = stream.AllOrdinary() &&
                          Ordinary(records[window.first].intervalLeq, 0.0) &&
                          WindowUncertainty(stream.Sums(), window.last - window.first, uncertainty);
        const WindowValue value{i, window};
        const SlidingWindowSums& sums = stream.Sums();
        if (!(fast ? pending.Add(value, sums.Energy(), sums.Time(), uncertainty)
                   : pending.AddExact(value))) {
            m_fallbacks += ResolveWindows(pending, records);
        }
    }
    m_fallbacks += ResolveWindows(pending, records);
    if (previous) {
        RewriteSpanWindow(records, *previous, nullptr);
    }
    return true;
}

// The rewriter of the records' own period values, as RecomputePeriodLeq(true) forms them.
template <class Record>
PeriodRewriter<Record> CRollingSeriesBuilder::RecordPeriods(RecordList<Record>& records) const
{
    return PeriodRewriter<Record>(records, rolling::RecordPeriodValues<Record>{records.data()},
                                  m_log.ChosenPeriodSettings(true), m_log.m_header.leqCorrection);
}

// The rolling values waiting in `pending`, certified or formed the exact way; how many were
// formed the exact way.
template <class Record>
std::size_t CRollingSeriesBuilder::ResolveWindows(PendingLevels<WindowValue>& pending,
                                                  const RecordList<Record>& records)
{
    std::vector<float>& series = m_log.m_rollingSeries;
    const double correction = m_log.m_header.leqCorrection;
    return pending.Resolve(
        [&series](const WindowValue& value, float level) { series[value.record] = level; },
        [&records, correction](const WindowValue& value) {
            return ExactWindowLevel(records.data(), value.window.first, value.window.last,
                                    correction);
        });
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
    if (window.first + 1 < end) {
        WriteRunningSpan(records, span, window.first, end, correction);
    }
}

// The uniform build (CRollingSeriesBuilderUniform.cpp) uses these for both kinds of record.
template rolling::PeriodRewriter<LogRecord> CRollingSeriesBuilder::RecordPeriods(
    RecordList<LogRecord>&) const;
template rolling::PeriodRewriter<OctaveLogRecord> CRollingSeriesBuilder::RecordPeriods(
    RecordList<OctaveLogRecord>&) const;
template std::size_t CRollingSeriesBuilder::ResolveWindows(PendingLevels<WindowValue>&,
                                                           const RecordList<LogRecord>&);
template std::size_t CRollingSeriesBuilder::ResolveWindows(PendingLevels<WindowValue>&,
                                                           const RecordList<OctaveLogRecord>&);

}  // namespace quorvant
