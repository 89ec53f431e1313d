#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "leq/LogRecord.h"
#include "leq/PendingLevels.h"
#include "leq/PeriodRewriter.h"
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
    // The period series of each band of an octave log whose flag is set, as
    // RecomputeBandPeriodLeq(band, true) leaves it, all bands in one pass over the records. On the
    // way, `highest` is raised to those bands' session levels and `lowest` lowered to the ones
    // above 0.
    void BuildBandPeriods(const std::uint8_t (&bandFlags)[kBandCount], double& highest,
                          double& lowest);

    // Records whose rolling value Build had to compute per record.
    std::size_t FallbackCount() const { return m_fallbacks; }
    // Records whose period value Build (or BuildBandPeriods, over all bands) had to compute the
    // exact way.
    std::size_t PeriodFallbackCount() const { return m_periodFallbacks; }

private:
    // Records [first, last] that one RollingLeq call spans.
    struct Window {
        std::size_t first;
        std::size_t last;
    };
    // The rolling value of a record and the window it spans.
    struct WindowValue {
        std::size_t record;
        Window window;
    };
    template <class Record>
    class RecordStream;

    template <class Record>
    bool BuildSliding(RecordList<Record>& records, std::int32_t rollingLength);
    // How a log whose records all last the same whole number of seconds is built.
    struct UniformPlan {
        std::uint32_t duration = 0;
        std::size_t width = 1;       // records a window adds
        std::size_t rolling = 0;     // the first record with a window
        std::size_t windowsEnd = 0;  // one past the last record with a window
        // The first record of record i's window.
        std::size_t FirstOf(std::size_t i) const { return i > width ? i - width : 0; }
    };
    struct UniformOutcome {
        bool uniform = true;
        std::size_t fallbacks = 0;
        std::size_t periodFallbacks = 0;
    };

    // What building a group of bands' period series found.
    struct BandOutcome {
        std::size_t fallbacks;
        double highest;
        double lowest;
    };
    BandOutcome BuildBandGroup(const std::vector<int>& bands, BandOutcome outcome);
    template <class Record>
    rolling::PeriodRewriter<Record> RecordPeriods(RecordList<Record>& records) const;
    template <class Record>
    bool BuildUniform(RecordList<Record>& records, std::int32_t rollingLength);
    template <class Record>
    UniformOutcome BuildUniformParts(RecordList<Record>& records, const UniformPlan& plan);
    template <class Record>
    UniformOutcome BuildUniformRange(RecordList<Record>& records, const UniformPlan& plan,
                                     std::size_t begin, std::size_t end, std::size_t periodStart);
    template <class Record>
    void LeaveSpan(const RecordList<Record>& records, const UniformPlan& plan);
    template <class Record>
    std::size_t FullWindows(const RecordList<Record>& records, const UniformPlan& plan,
                            std::size_t first, std::size_t last, const double* windowEnergies,
                            double sumsError);
    template <class Record>
    std::size_t ResolveWindows(PendingLevels<WindowValue>& pending,
                               const RecordList<Record>& records);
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
