#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

    // A British log's series built while its records are still being read, a stretch at a time
    // as they come into place: each record is then taken while it is fresh in the cache, in the
    // one pass over the records that reads them. Only a uniform log (see BuildUniform) is built
    // this way; Finish says whether it was, and Build does a log that was not.
    template <class Record>
    class LoadingBuild;
    // The same for the band period series of a British Industrial octave log (BuildBandPeriods).
    class LoadingBands;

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
    class UniformRun;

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
        // Plans the windows of records lasting `recordSeconds` (a candidate's duration): the
        // records RollingLeq's walk back adds, enough to reach the rolling seconds, at least one.
        void SetWindow(std::uint32_t recordSeconds, std::int32_t rollingLength);
        // The end of the windows in a log of `count` records: the last record spans the whole
        // log when its window starts at record 0, and takes the stored session Leq instead.
        void EndWindowsAt(std::size_t count)
        {
            windowsEnd = FirstOf(count - 1) == 0 ? count - 1 : count;
        }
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
    class BandRun;
    // The bands whose flag is set, their series sized for `count` records.
    std::vector<int> ChosenBands(const std::uint8_t (&bandFlags)[kBandCount], std::size_t count);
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
    // What BuildUniform does once all windows are built: the counts, and the span series.
    template <class Record>
    void CompleteUniform(const RecordList<Record>& records, const UniformPlan& plan,
                         const UniformOutcome& outcome);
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

template <class Record>
class CRollingSeriesBuilder::LoadingBuild {
public:
    // The series of `log`, whose records are read into `records`: their room is there already,
    // and the records do not move while Advance is called.
    LoadingBuild(CLeqData& log, RecordList<Record>& records, std::int32_t rollingLength);
    ~LoadingBuild();
    LoadingBuild(const LoadingBuild&) = delete;
    LoadingBuild& operator=(const LoadingBuild&) = delete;

    // Records [0, loaded) are in place and stay as they are (the ones after them may still be
    // replaced): builds what it can of them. Called with `loaded` rising.
    void Advance(std::size_t loaded);
    // Every record is in place, the list of them at its final length: builds the rest. True when
    // the series are complete, as Build leaves them; false when the log was not uniform after all.
    bool Finish();

private:
    bool Begin(std::size_t loaded);
    // What the first `loaded` records tell of the first record with a window.
    void FindRolling(std::size_t loaded);

    CRollingSeriesBuilder m_builder;
    RecordList<Record>& m_records;
    std::int32_t m_rollingLength;
    UniformPlan m_plan;
    std::unique_ptr<UniformRun<Record>> m_run;
    RecordRoom<Record> m_room;   // of the records when the run began
    std::size_t m_searched = 0;  // records searched for the first with a window
    bool m_rollingFound = false;
    bool m_givenUp = false;
};

class CRollingSeriesBuilder::LoadingBands {
public:
    // The series of the chosen bands of `log`, whose octave records are read into their list: their
    // room is there already, and the records do not move while Advance is called.
    LoadingBands(CLeqData& log, const std::uint8_t (&bandFlags)[kBandCount]);
    ~LoadingBands();
    LoadingBands(const LoadingBands&) = delete;
    LoadingBands& operator=(const LoadingBands&) = delete;

    // Records [0, loaded) are in place and stay as they are: builds their values.
    void Advance(std::size_t loaded);
    // Every record is in place: builds the rest, and raises `highest` and lowers `lowest` as
    // BuildBandPeriods does.
    void Finish(double& highest, double& lowest);

private:
    CRollingSeriesBuilder m_builder;
    std::uint8_t m_bandFlags[kBandCount];
    std::unique_ptr<BandRun> m_run;      // begun with the first records
    RecordRoom<OctaveLogRecord> m_room;  // of the records when the run began
};

}  // namespace quorvant
