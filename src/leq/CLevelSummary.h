#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "leq/LevelColumn.h"
#include "leq/LogRecord.h"
#include "leq/RecordList.h"

namespace quorvant {

class CLeqData;

// The lowest and highest level of some entries of a column. A damaged entry (NaN) counts as
// +infinity for the highest and is passed over for the lowest: it plots far above everything.
struct LevelRange {
    double lowest;
    double highest;
};

// LevelRange of entries first..last (inclusive) of `column`, entry by entry.
LevelRange ScanLevelRange(const LevelColumn& column, std::size_t first, std::size_t last);

// The extremes of one column over aligned blocks of 16, 32, 64 ... entries, so the extremes of
// any run of entries come from a few blocks and at most 30 single entries.
class LevelPyramid {
public:
    static constexpr int kBaseShift = 4;  // the finest blocks hold 16 entries

    // Entries of the column this pyramid has taken in.
    std::size_t Covered() const { return m_covered; }
    void Clear();
    // Takes in the complete base blocks of `column` up to entry `upTo` (exclusive).
    void ExtendBase(const LevelColumn& column, std::size_t upTo);
    struct Extremes {
        float lowest;
        float highest;  // +infinity when a damaged entry is in the block
    };
    // Makes room for `blocks` base blocks, for a caller that finds the extremes of the new ones
    // itself and stores them where this points (the first of all base blocks).
    Extremes* GrowBase(std::size_t blocks);
    // Makes room for `blocks` base blocks ahead, so that growing to them moves nothing.
    void ReserveBase(std::size_t blocks);
    std::size_t BaseBlocks() const { return m_levels.empty() ? 0 : m_levels.front().size(); }
    // Completes the coarser blocks and takes in what is left of the column.
    void Finish(const LevelColumn& column);
    // Same result as ScanLevelRange over a column this pyramid covers.
    LevelRange Range(const LevelColumn& column, std::size_t first, std::size_t last) const;
    // Asks the processor to fetch what Range(column, first, last) will read, so that a caller
    // working through runs can have the next ones on their way while it works on this one.
    void Prefetch(const LevelColumn& column, std::size_t first, std::size_t last) const;

private:
    // The coarsest level Range uses for a run of `length` entries.
    std::size_t CoarsestFor(std::size_t length) const;

    // Levels grow without clearing: every new block is written at once.
    std::vector<RecordList<Extremes>> m_levels;  // level k: blocks of 16 << k entries
    std::size_t m_covered = 0;
};

// Per log, for each curve the graph draws from a record field or a kept series, the pyramid of
// its levels: drawing a pixel column then reads a few blocks instead of every record in it.
// The log keeps one and brings it up to date after a load and after each appended record.
class CLevelSummary {
public:
    // Extends the pyramids by what was appended since the last update, or builds them anew when
    // the log was emptied or rewritten in place since.
    void Update(const CLeqData& log);
    // The pyramid of `value` (octave band `band` for band values) when it covers the log as it
    // is now; null otherwise (not summarised, or changed since the last update).
    const LevelPyramid* PyramidFor(const CLeqData& log, LevelValue value, int band) const;

private:
    // Six record fields, the rolling series, then the ten band period series and the ten band
    // session values.
    static constexpr std::size_t kFieldCount = 7;
    static constexpr std::size_t kSourceCount = kFieldCount + 2 * (kBandCount - 1);
    static int SourceIndex(LevelValue value, int band);
    static LevelColumn ColumnOfSource(const CLeqData& log, std::size_t source);
    // Extends the base blocks of the six record fields together up to record `upTo`, reading
    // each record once; false when their columns are not laid out as records (nothing done).
    bool ExtendRecordFieldBases(const std::array<LevelColumn, kSourceCount>& columns,
                                std::size_t upTo);

    std::array<LevelPyramid, kSourceCount> m_pyramids;
    std::uint64_t m_rewrites = 0;
    bool m_octave = false;
    bool m_built = false;
};

}  // namespace quorvant
