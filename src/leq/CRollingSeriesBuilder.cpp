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
#include "leq/SlidingWindowSums.h"
#include "leq/SpanAccumulator.h"

namespace quorvant {

using rolling::EnergyBlocks;
using rolling::FastTerm;
using rolling::kTermUncertainty;
using rolling::Ordinary;
using rolling::PeriodRewriter;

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

// The relative uncertainty of a window's mean energy, from fast sums of `terms` records within
// `sumsError` of their own exact sums, against the exact mean: the per-record energy and time sums
// in extended precision, ours, the energies of the records, and the division on each side.
double WindowLevelUncertainty(std::size_t terms, double sumsError)
{
    return 1.01 *
               (2.0 * static_cast<double>(terms) * kLongDoubleUnit + kTermUncertainty + sumsError) +
           kLongDoubleUnit + kDoubleUnit;
}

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

// The rolling value of a window the exact way, as RollingLeq forms it: the first record seeds the
// span with no time, each further one adds its energy.
template <class Record>
float ExactWindowLevel(const Record* records, std::size_t first, std::size_t last,
                       double correction)
{
    SpanAccumulator span;
    span.Seed(records[first].intervalLeq, 0.0);
    for (std::size_t j = first + 1; j <= last; ++j) {
        span.Add(records[j].intervalLeq, records[j].duration);
    }
    return static_cast<float>(span.Level() + correction);
}

// A log may be uniform when its first record lasts a whole number of seconds from 1 to 2^20 and
// has an Ordinary level: then the duration, else 0. It is uniform when every record lasts that
// long, has an Ordinary level and a later time than the one before; then RollingLeq's walk back
// always adds the same number of records, and every window starts at the record it names.
template <class Record>
std::uint32_t UniformCandidate(const RecordList<Record>& records)
{
    if (records.size() < 2) {
        return 0;
    }
    const float duration = records.front().duration;
    const bool whole = duration >= 1.0f && duration <= 0x1p20f && duration == std::floor(duration);
    return whole && std::fabs(records.front().intervalLeq) <= 400.0f
               ? static_cast<std::uint32_t>(duration)
               : 0;
}

// A log of this many records is worth a second thread where there is a second processor.
bool WorthASecondThread(std::size_t records)
{
    constexpr std::size_t kParallelRecords = 100000;
    return records >= kParallelRecords && std::thread::hardware_concurrency() >= 2;
}

// Runs `besides` on a thread of its own while `here` runs on this one when `split`; one after the
// other here otherwise, or when no thread can be had. Either one's exception reaches the caller
// as it would have without the thread, after both have ended.
template <class Here, class Besides>
void RunSideBySide(bool split, Here here, Besides besides)
{
    std::exception_ptr besidesFailed;
    const auto guarded = [&] {
        try {
            besides();
        } catch (...) {
            besidesFailed = std::current_exception();
        }
    };
    std::optional<std::thread> worker;
    if (split) {
        try {
            worker.emplace(guarded);
        } catch (const std::system_error&) {
            worker.reset();
        }
    }
    std::exception_ptr hereFailed;
    try {
        here();
    } catch (...) {
        hereFailed = std::current_exception();
    }
    if (worker) {
        worker->join();
    } else if (!hereFailed) {
        guarded();
    }
    for (const std::exception_ptr& failed : {hereFailed, besidesFailed}) {
        if (failed) {
            std::rethrow_exception(failed);
        }
    }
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

void CRollingSeriesBuilder::BuildBandPeriods(const std::uint8_t (&bandFlags)[kBandCount],
                                             double& highest, double& lowest)
{
    m_periodFallbacks = 0;
    if (!m_log.IsOctave()) {
        return;
    }
    const std::size_t count = m_log.m_octaveRecords.size();
    std::vector<int> bands;
    for (int band = 0; band < kBandCount; ++band) {
        if (bandFlags[band] != 0) {
            bands.push_back(band);
            ++m_log.m_rewrites;
            if (m_log.m_bandPeriodSeries[band].size() != count) {
                AssignZeros(m_log.m_bandPeriodSeries[band], count);  // every value is written
            }
        }
    }
    // Half the bands on a second processor for a long log.
    const std::size_t half = bands.size() / 2;
    BandOutcome first{0, highest, lowest};
    BandOutcome second = first;
    RunSideBySide(
        WorthASecondThread(count) && half > 0,
        [&] {
            first = BuildBandGroup({bands.begin(), bands.begin() + half}, first);
        },
        [&] {
            second = BuildBandGroup({bands.begin() + half, bands.end()}, second);
        });
    m_periodFallbacks = first.fallbacks + second.fallbacks;
    highest = std::max(first.highest, second.highest);
    lowest = std::min(first.lowest, second.lowest);
}

// The period series of `bands`, a block of records at a time: a block whose records all last the
// same time and whose band levels are all Ordinary is taken in one go, any other record by record.
CRollingSeriesBuilder::BandOutcome CRollingSeriesBuilder::BuildBandGroup(
    const std::vector<int>& bands, BandOutcome outcome)
{
    using Record = OctaveLogRecord;
    using Values = rolling::BandPeriodValues<Record>;
    const RecordList<Record>& records = m_log.m_octaveRecords;
    std::vector<PeriodRewriter<Record, Values>> rewriters;
    std::vector<EnergyBlocks<Record, Values>> energies;
    for (const int band : bands) {
        const Values values{band, m_log.m_bandPeriodSeries[band].data()};
        rewriters.emplace_back(records, values, m_log.ChosenPeriodSettings(true),
                               m_log.m_header.leqCorrection);
        energies.emplace_back(records, values);
    }
    constexpr std::size_t kBlock = EnergyBlocks<Record, Values>::kBlock;
    for (std::size_t begin = 0; begin < records.size(); begin += kBlock) {
        const std::size_t end = std::min(begin + kBlock, records.size());
        const float duration = records[begin].duration;
        const bool even = duration > 0.0f && rolling::Ordinary(0.0, duration);
        for (std::size_t k = 0; k < bands.size(); ++k) {
            if (even && energies[k].FillUniform(begin, end, duration)) {
                rewriters[k].TakeUniform(begin, end - begin, energies[k].Energies(),
                                         energies[k].Times(), duration);
                continue;
            }
            for (std::size_t j = begin; j < end; ++j) {
                const FastTerm term = energies[k].TermOf(j);
                rewriters[k].Take(j, term.energy, term.ordinary);
            }
        }
        // The chosen bands' session levels, while the block is at hand.
        for (std::size_t j = begin; j < end; ++j) {
            for (const int band : bands) {
                const double session = records[j].bandSessionLeq[band];
                outcome.highest = session > outcome.highest ? session : outcome.highest;
                outcome.lowest =
                    session > 0.0 && session < outcome.lowest ? session : outcome.lowest;
            }
        }
    }
    for (auto& rewriter : rewriters) {
        rewriter.Flush();
        outcome.fallbacks += rewriter.Fallbacks();
    }
    return outcome;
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

// A uniform log (see UniformCandidate): each window holds the same number of records, so the
// window sums come from ChunkedWindowSums with a fixed bound instead of a walk, two cursors and
// sums that subtract, and each window starts one record after the one before. The values, the
// period values and the span series are those the sliding walk gives. A long log is done in parts
// by two threads where there is a second processor. False as soon as a record is not uniform.
template <class Record>
bool CRollingSeriesBuilder::BuildUniform(RecordList<Record>& records, std::int32_t rollingLength)
{
    UniformPlan plan;
    plan.duration = UniformCandidate(records);
    if (plan.duration == 0) {
        return false;
    }
    ++m_log.m_rewrites;
    const std::size_t count = records.size();
    plan.rollingLength = rollingLength;
    // The records RollingLeq's walk back adds: enough to reach the rolling seconds, at least one.
    const std::uint64_t seconds = static_cast<std::uint64_t>(std::max(rollingLength, 0));
    plan.width = std::max<std::uint64_t>(1, (seconds + plan.duration - 1) / plan.duration);
    // Records from `rolling` on have a window, their times rising (a log found not to be uniform
    // further on is given up); the last one spans the whole log when it starts at record 0, and
    // takes the stored session Leq instead.
    plan.rolling = static_cast<std::size_t>(std::find_if(records.begin(), records.end(),
                                                         [rollingLength](const Record& record) {
                                                             return std::int64_t{rollingLength} <
                                                                    std::int64_t{record.time};
                                                         }) -
                                            records.begin());
    plan.windowsEnd = plan.FirstOf(count - 1) == 0 ? count - 1 : count;
    // Each window but the last leaves its first record's own level in the span series.
    plan.spanFrom = plan.FirstOf(plan.rolling);
    plan.spanTo = plan.rolling < plan.windowsEnd ? plan.FirstOf(plan.windowsEnd - 1) : 0;
    // The two series a week long are mapped side by side; the span series of a loaded log is
    // formed here, as the windows write into it.
    RunSideBySide(
        WorthASecondThread(count), [&] { AssignZeros(m_log.m_rollingSeries, count); },
        [&] {
            m_log.FormPendingSpanSeries();
            if (plan.rolling < plan.windowsEnd && m_log.m_spanSeries.size() < count) {
                m_log.m_spanSeries.resize(count, 0.0f);
            }
        });
    const UniformOutcome outcome = BuildUniformParts(records, plan);
    if (!outcome.uniform) {
        return false;
    }
    m_fallbacks = outcome.fallbacks;
    m_periodFallbacks = outcome.periodFallbacks;
    if (plan.rolling < plan.windowsEnd) {
        const std::size_t last = plan.windowsEnd - 1;
        RewriteSpanWindow(records, Window{plan.FirstOf(last), last}, nullptr);
    }
    return true;
}

// A long log in parts that two threads take in turn, so that neither waits for the other however
// their speeds differ, where the second processor is there and a part need not go back far for
// its first window and period; otherwise the whole log here.
template <class Record>
CRollingSeriesBuilder::UniformOutcome CRollingSeriesBuilder::BuildUniformParts(
    RecordList<Record>& records, const UniformPlan& plan)
{
    constexpr std::size_t kParts = 4;
    const std::size_t count = records.size();
    const std::size_t partLength = count / kParts;
    std::array<std::size_t, kParts + 1> bounds{};
    std::array<std::size_t, kParts> periodStarts{};
    bool split = WorthASecondThread(count) && plan.width <= partLength / 4;
    for (std::size_t part = 0; part < kParts && split; ++part) {
        bounds[part] = part * partLength;
        periodStarts[part] = part == 0 ? 0 : RecordPeriods(records).FirstOfPeriod(bounds[part]);
        split = bounds[part] - periodStarts[part] <= partLength / 4;
    }
    bounds[kParts] = count;
    if (!split) {
        return BuildUniformRange(records, plan, 0, count, 0);
    }
    std::array<UniformOutcome, kParts> outcomes;
    std::atomic<std::size_t> next{0};
    const auto takeParts = [&] {
        for (std::size_t part = next++; part < kParts; part = next++) {
            outcomes[part] = BuildUniformRange(records, plan, bounds[part], bounds[part + 1],
                                               periodStarts[part]);
        }
    };
    RunSideBySide(true, takeParts, takeParts);
    UniformOutcome total;
    for (const UniformOutcome& outcome : outcomes) {
        total.uniform = total.uniform && outcome.uniform;
        total.fallbacks += outcome.fallbacks;
        total.periodFallbacks += outcome.periodFallbacks;
    }
    return total;
}

// The rolling values of records [first, last), whose windows all hold `width` records, from their
// window sums, a block at a time: certified, or formed the exact way. Records of the span series
// among them get their own levels. How many were formed the exact way.
template <class Record>
std::size_t CRollingSeriesBuilder::FullWindows(const RecordList<Record>& records,
                                               const UniformPlan& plan, std::size_t first,
                                               std::size_t last, const double* windowEnergies,
                                               double sumsError)
{
    constexpr std::size_t kMost = EnergyBlocks<Record>::kBlock;
    const std::size_t count = last - first;
    const double correction = m_log.m_header.leqCorrection;
    std::array<double, kMost> times;
    std::array<double, kMost> uncertainties;
    std::array<float, kMost> levels;
    std::array<std::uint8_t, kMost> certain;
    times.fill(static_cast<double>(plan.width) * plan.duration);
    uncertainties.fill(WindowLevelUncertainty(plan.width, sumsError));
    BatchCertainLevelFloats(windowEnergies, times.data(), uncertainties.data(), correction,
                            levels.data(), certain.data(), count);
    std::vector<float>& series = m_log.m_rollingSeries;
    std::size_t exact = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        if (certain[k] != 0) {
            series[i] = levels[k];
        } else {
            series[i] = ExactWindowLevel(records.data(), i - plan.width, i, correction);
            ++exact;
        }
    }
    std::vector<float>& span = m_log.m_spanSeries;
    for (std::size_t i = std::max(first, plan.spanFrom); i < std::min(last, plan.spanTo); ++i) {
        span[i] = static_cast<float>(records[i].intervalLeq + correction);
    }
    return exact;
}

// The values of records [begin, end), reading the records from `periodStart` (the first of
// begin's period) and the window before `begin` for their sums.
template <class Record>
CRollingSeriesBuilder::UniformOutcome CRollingSeriesBuilder::BuildUniformRange(
    RecordList<Record>& records, const UniformPlan& plan, std::size_t begin, std::size_t end,
    std::size_t periodStart)
{
    const double correction = m_log.m_header.leqCorrection;
    const double duration = plan.duration;
    PeriodRewriter<Record> periods = RecordPeriods(records);
    ChunkedWindowSums sums(plan.width, end - begin + plan.width);
    EnergyBlocks<Record> energies(records);
    std::array<double, EnergyBlocks<Record>::kBlock> windowEnergies{};  // the block's window sums
    PendingLevels<WindowValue> pending(correction);
    std::vector<float>& series = m_log.m_rollingSeries;
    std::vector<float>& span = m_log.m_spanSeries;
    UniformOutcome outcome;
    // The windows hold the records after their first one: record 0 never adds to a sum.
    const std::size_t sumsFrom =
        std::max<std::size_t>(1, begin > plan.width ? begin - plan.width : 0);
    const std::size_t from = std::min(periodStart, sumsFrom);
    for (std::size_t block = from; block < end; block += energies.Filled()) {
        // Blocks before the range end where it begins.
        if (!energies.FillUniform(block, block < begin ? begin : end,
                                  static_cast<float>(plan.duration))) {
            outcome.uniform = false;
            return outcome;
        }
        const std::size_t blockEnd = block + energies.Filled();
        const double* energy = energies.Energies();
        if (block < begin) {
            // Only the sums of the records before the range.
            if (blockEnd > periodStart) {
                const std::size_t at = std::max(block, periodStart);
                periods.PrimeUniform(at, blockEnd - at, energy + (at - block),
                                     energies.Times() + (at - block), duration);
            }
            if (blockEnd > sumsFrom) {
                const std::size_t at = std::max(block, sumsFrom);
                sums.PushAll(energy + (at - block), blockEnd - at, windowEnergies.data());
            }
            continue;
        }
        periods.TakeUniform(block, energies.Filled(), energy, energies.Times(), duration);
        // The windows hold the records after their first one: record 0 never adds to a sum.
        const std::size_t at = std::max(block, sumsFrom);
        sums.PushAll(energy + (at - block), blockEnd - at, windowEnergies.data() + (at - block));
        if (block > plan.width && block >= plan.rolling && blockEnd <= plan.windowsEnd) {
            outcome.fallbacks += FullWindows(records, plan, block, blockEnd, windowEnergies.data(),
                                             sums.RelativeError());
            continue;
        }
        for (std::size_t i = block; i < blockEnd; ++i) {
            const Record& record = records[i];
            if (i >= plan.spanFrom && i < plan.spanTo) {
                span[i] = static_cast<float>(record.intervalLeq + correction);
            }
            const double windowEnergy = windowEnergies[i - block];
            if (i < plan.rolling) {
                series[i] = record.sessionLeq;
                continue;
            }
            if (i >= plan.windowsEnd) {
                // The whole log: the stored session Leq, as SpanLeq answers it.
                const double leq = record.sessionLeq;
                series[i] = leq > 0.0 ? static_cast<float>(leq) : 0.0f;
                continue;
            }
            const Window window{plan.FirstOf(i), i};
            const std::size_t terms = i - window.first;
            if (terms == 0) {
                // No time beyond the seed: the seed's own level.
                series[i] = static_cast<float>(double{record.intervalLeq} + correction);
                continue;
            }
            const double uncertainty = WindowLevelUncertainty(terms, sums.RelativeError());
            if (!pending.Add({i, window}, windowEnergy, static_cast<double>(terms) * duration,
                             uncertainty)) {
                outcome.fallbacks += ResolveWindows(pending, records);
            }
        }
    }
    outcome.fallbacks += ResolveWindows(pending, records);
    periods.Flush();
    outcome.periodFallbacks = periods.Fallbacks();
    return outcome;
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
        RewriteSpanRun(records, window.first, end);
    }
}

// The running span levels of records (first, end), as the span from `first` reaches each.
template <class Record>
void CRollingSeriesBuilder::RewriteSpanRun(const RecordList<Record>& records, std::size_t first,
                                           std::size_t end)
{
    const double correction = m_log.m_header.leqCorrection;
    std::vector<float>& span = m_log.m_spanSeries;
    SpanAccumulator running;
    running.Seed(records[first].intervalLeq, 0.0);
    for (std::size_t j = first + 1; j < end; ++j) {
        running.Add(records[j].intervalLeq, records[j].duration);
        span[j] = running.LevelAsFloat(correction);
    }
}

}  // namespace quorvant
