#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "leq/RecordList.h"

namespace quorvant {

class CLeqData;

// Fills the rolling series of a loaded British or British Industrial log, and on loading
// rewrites the period Leq of every record in the same pass over the records.
//
// Asking RollingLeq for every record costs records × rolling length; a week of one-second
// records with an hour's rolling length takes minutes. Build slides one window along the log
// instead and yields the very floats the per-record calls give, and leaves the span series as
// they leave it. The period values are the floats CLeqData::RecomputePeriodLeq gives.
//
// Each record's energy is formed once, with a double exponential, and feeds both the period
// sum and the window sums. Neither can repeat the rounding of the exact computation bit for bit,
// so each value is certified instead: the fast sums carry proven error bounds, the exact
// computation's own rounding is bounded as well, and the value is taken only when every level
// inside both bounds rounds to the same stored float. A value that cannot be certified is
// computed the exact way; so is the whole rolling series of a log the window cannot walk (times
// out of order, negative or non-finite durations).
class CRollingSeriesBuilder {
public:
    explicit CRollingSeriesBuilder(CLeqData& log) : m_log(log) {}

    // The rolling series, and periodLeq of every record as RecomputePeriodLeq(true) leaves it.
    void Build(std::int32_t rollingLength);
    // The per-record computation the fast one must match.
    void BuildPerRecord(std::int32_t rollingLength);

    // Records whose rolling value Build had to compute per record.
    std::size_t FallbackCount() const { return m_fallbacks; }
    // Records whose period value Build had to compute the exact way.
    std::size_t PeriodFallbackCount() const { return m_periodFallbacks; }

private:
    // Records [first, last] that one RollingLeq call spans.
    struct Window {
        std::size_t first;
        std::size_t last;
    };
    template <class Record>
    class RecordStream;

    template <class Record>
    bool BuildSliding(RecordList<Record>& records, std::int32_t rollingLength);
    template <class Record>
    bool SlideWindow(const RecordList<Record>& records, std::int32_t rollingLength,
                     RecordStream<Record>& stream);
    template <class Record>
    void RewriteSpanWindow(const RecordList<Record>& records, const Window& window,
                           const Window* next);

    CLeqData& m_log;
    std::size_t m_fallbacks = 0;
    std::size_t m_periodFallbacks = 0;
};

}  // namespace quorvant
