#include <cstddef>
#include <cstdint>
#include <memory>

#include "leq/CLeqData.h"
#include "leq/CRollingSeriesBuilder.h"
#include "leq/HugePageAdvice.h"
#include "leq/RollingBuildSupport.h"
#include "leq/UniformRun.h"

// A uniform log's series built while its records are read: see LoadingBuild.
namespace quorvant {

template <class Record>
CRollingSeriesBuilder::LoadingBuild<Record>::LoadingBuild(CLeqData& log,
                                                          RecordList<Record>& records,
                                                          std::int32_t rollingLength)
    : m_builder(log), m_records(records), m_rollingLength(rollingLength)
{
}

template <class Record>
CRollingSeriesBuilder::LoadingBuild<Record>::~LoadingBuild() = default;

template <class Record>
void CRollingSeriesBuilder::LoadingBuild<Record>::Advance(std::size_t loaded)
{
    if (m_givenUp || loaded < 2 || (!m_run && !Begin(loaded))) {
        return;
    }
    FindRolling(loaded);
    // The last record in place is kept back: only the log's final length says whether its window
    // spans the whole log.
    m_givenUp = !m_run->RunTo(loaded - 1);
}

template <class Record>
bool CRollingSeriesBuilder::LoadingBuild<Record>::Finish()
{
    const std::size_t count = m_records.size();
    // A file that grew while it was read may have moved the records: Build does it all then.
    const bool moved = m_run && m_room.LeftBehind(m_records);
    if (m_givenUp || moved || count < 2 || (!m_run && !Begin(count))) {
        return false;
    }
    FindRolling(count);
    m_plan.EndWindowsAt(count);
    m_builder.m_log.m_rollingSeries.resize(count, 0.0f);
    if (!m_run->RunTo(count)) {
        return false;
    }
    const UniformOutcome outcome = m_run->Finish();
    if (!outcome.uniform) {
        return false;
    }
    m_builder.CompleteUniform(m_records, m_plan, outcome);
    return true;
}

// Plans the windows from the first record, with room in the series for every record the list
// has room for; false when the log cannot be uniform.
template <class Record>
bool CRollingSeriesBuilder::LoadingBuild<Record>::Begin(std::size_t loaded)
{
    const std::uint32_t duration = rolling::UniformDuration(m_records.front());
    m_givenUp = duration == 0;
    if (m_givenUp) {
        return false;
    }
    ++m_builder.m_log.m_rewrites;
    m_plan.SetWindow(duration, m_rollingLength);
    FindRolling(loaded);
    // No record in place yet spans the whole log: its final length decides that (Finish).
    m_plan.windowsEnd = static_cast<std::size_t>(-1);
    m_room.Note(m_records);
    AssignZeros(m_builder.m_log.m_rollingSeries, m_room.room);
    m_run = std::make_unique<UniformRun<Record>>(m_builder, m_records, m_plan, 0, 0);
    return true;
}

template <class Record>
void CRollingSeriesBuilder::LoadingBuild<Record>::FindRolling(std::size_t loaded)
{
    if (m_rollingFound) {
        return;
    }
    m_plan.rolling =
        rolling::FirstRollingRecord(m_records.data(), m_searched, loaded, m_rollingLength);
    // Until one is found, every record in place comes before the first with a window.
    m_rollingFound = m_plan.rolling < loaded;
    m_searched = loaded;
}

template class CRollingSeriesBuilder::LoadingBuild<LogRecord>;
template class CRollingSeriesBuilder::LoadingBuild<OctaveLogRecord>;

}  // namespace quorvant
