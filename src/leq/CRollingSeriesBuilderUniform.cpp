#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "leq/CLeqData.h"
#include "leq/CRollingSeriesBuilder.h"
#include "leq/ChunkedWindowSums.h"
#include "leq/FastRecordTerms.h"
#include "leq/HugePageAdvice.h"
#include "leq/LevelBatch.h"
#include "leq/RollingBuildSupport.h"
#include "leq/UniformRun.h"
#include "leq/UniformSpan.h"

// The series of a uniform log: see BuildUniform.
namespace quorvant {

using rolling::EnergyBlocks;
using rolling::ExactWindowLevel;
using rolling::RunSideBySide;
using rolling::WindowLevelUncertainty;
using rolling::WorthASecondThread;

namespace {

// A log may be uniform when its first record lasts a whole number of seconds from 1 to 2^20 and
// has an Ordinary level: then the duration, else 0. It is uniform when every record lasts that
// long, has an Ordinary level and a later time than the one before; then RollingLeq's walk back
// always adds the same number of records, and every window starts at the record it names.
template <class Record>
std::uint32_t UniformCandidate(const RecordList<Record>& records)
{
    return records.size() < 2 ? 0 : rolling::UniformDuration(records.front());
}

}  // namespace

void CRollingSeriesBuilder::UniformPlan::SetWindow(std::uint32_t recordSeconds,
                                                   std::int32_t rollingLength)
{
    duration = recordSeconds;
    const std::uint64_t seconds = static_cast<std::uint64_t>(std::max(rollingLength, 0));
    width = std::max<std::uint64_t>(1, (seconds + duration - 1) / duration);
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
    const std::uint32_t duration = UniformCandidate(records);
    if (duration == 0) {
        return false;
    }
    ++m_log.m_rewrites;
    const std::size_t count = records.size();
    plan.SetWindow(duration, rollingLength);
    // Records from `rolling` on have a window, their times rising (a log found not to be uniform
    // further on is given up).
    plan.rolling = rolling::FirstRollingRecord(records.data(), 0, count, rollingLength);
    plan.EndWindowsAt(count);
    AssignZeros(m_log.m_rollingSeries, count);
    const UniformOutcome outcome = BuildUniformParts(records, plan);
    if (!outcome.uniform) {
        return false;
    }
    CompleteUniform(records, plan, outcome);
    return true;
}

template <class Record>
void CRollingSeriesBuilder::CompleteUniform(const RecordList<Record>& records,
                                            const UniformPlan& plan, const UniformOutcome& outcome)
{
    m_fallbacks = outcome.fallbacks;
    m_periodFallbacks = outcome.periodFallbacks;
    LeaveSpan(records, plan);
}

// What the windows leave in the span series. A loaded log's series, still to be formed, keeps it
// until the series is first used: reading a log's header and statistics never maps it.
template <class Record>
void CRollingSeriesBuilder::LeaveSpan(const RecordList<Record>& records, const UniformPlan& plan)
{
    if (plan.rolling >= plan.windowsEnd) {
        return;  // no window
    }
    const std::size_t last = plan.windowsEnd - 1;
    // Each window but the last leaves its first record's own level.
    const UniformSpan windows{plan.FirstOf(plan.rolling), plan.FirstOf(last), plan.FirstOf(last),
                              last, m_log.m_header.leqCorrection};
    if (m_log.m_spanSeriesPending) {
        m_log.m_pendingUniformSpan = windows;
        return;
    }
    std::vector<float>& span = m_log.m_spanSeries;
    if (span.size() < records.size()) {
        span.resize(records.size(), 0.0f);
    }
    WriteUniformSpan(records, span, windows);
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
    rolling::PeriodCursor periodOf(m_log.ChosenPeriodSettings(true));
    bool split = WorthASecondThread(count) && plan.width <= partLength / 4;
    for (std::size_t part = 0; part < kParts && split; ++part) {
        bounds[part] = part * partLength;
        periodStarts[part] = part == 0 ? 0 : periodOf.FirstOfPeriod(records, bounds[part]);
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
// window sums, a block at a time: certified, or formed the exact way. How many were formed the
// exact way.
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
    return exact;
}

// The values of records [begin, end), reading the records from `periodStart` (the first of
// begin's period) and the window before `begin` for their sums.
template <class Record>
CRollingSeriesBuilder::UniformOutcome CRollingSeriesBuilder::BuildUniformRange(
    RecordList<Record>& records, const UniformPlan& plan, std::size_t begin, std::size_t end,
    std::size_t periodStart)
{
    UniformRun<Record> run(*this, records, plan, begin, periodStart);
    run.RunTo(end);
    return run.Finish();
}

template bool CRollingSeriesBuilder::BuildUniform(RecordList<LogRecord>&, std::int32_t);
template bool CRollingSeriesBuilder::BuildUniform(RecordList<OctaveLogRecord>&, std::int32_t);
// A log built as it is read (LoadingBuild) ends as the whole log here does.
template void CRollingSeriesBuilder::CompleteUniform(const RecordList<LogRecord>&,
                                                     const UniformPlan&, const UniformOutcome&);
template void CRollingSeriesBuilder::CompleteUniform(const RecordList<OctaveLogRecord>&,
                                                     const UniformPlan&, const UniformOutcome&);
template std::size_t CRollingSeriesBuilder::FullWindows(const RecordList<LogRecord>&,
                                                        const UniformPlan&, std::size_t,
                                                        std::size_t, const double*, double);
template std::size_t CRollingSeriesBuilder::FullWindows(const RecordList<OctaveLogRecord>&,
                                                        const UniformPlan&, std::size_t,
                                                        std::size_t, const double*, double);

}  // namespace quorvant
