#include "leq/CLevelSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "leq/CLeqData.h"

namespace quorvant {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr std::size_t kBaseBlock = std::size_t{1} << LevelPyramid::kBaseShift;
// Base blocks are built this many records at a time for every column, so the records read for
// one column are still in cache for the next.
constexpr std::size_t kChunkRecords = 16384;
// The first sources, which are fields of the records.
constexpr std::size_t kRecordFields = 6;

// Running extremes; compares floats without branches and notes damage on the side.
struct RangeAccumulator {
    float lowest = kInfinity;
    float highest = -kInfinity;
    bool damaged = false;

    void Add(float v)
    {
        damaged |= std::isnan(v);
        lowest = v < lowest ? v : lowest;  // a NaN compares false and leaves both alone
        highest = v > highest ? v : highest;
    }
    void AddRange(float low, float high)
    {
        lowest = std::min(lowest, low);
        highest = std::max(highest, high);
    }
    float Highest() const { return damaged ? kInfinity : highest; }
    LevelRange Result() const { return {lowest, Highest()}; }
};

// Four floats at a time, on whatever vector unit the processor has.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));

Lanes LoadLanes(const char* address)
{
    Lanes lanes;
    std::memcpy(&lanes, address, sizeof lanes);
    return lanes;
}

// RangeAccumulator lane by lane.
struct LaneRanges {
    Lanes lowest = {kInfinity, kInfinity, kInfinity, kInfinity};
    Lanes highest = {-kInfinity, -kInfinity, -kInfinity, -kInfinity};
    LaneMask damaged = {0, 0, 0, 0};

    void Add(Lanes v)
    {
        damaged |= v != v;
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    float Lowest(int lane) const { return lowest[lane]; }
    float Highest(int lane) const { return damaged[lane] != 0 ? kInfinity : highest[lane]; }
    // The extremes over all four lanes.
    RangeAccumulator Joined() const
    {
        RangeAccumulator range;
        for (int lane = 0; lane < 4; ++lane) {
            range.AddRange(Lowest(lane), Highest(lane));
        }
        return range;
    }
};

constexpr std::array<LevelValue, 7> kFieldValues = {
    LevelValue::MinLevel,  LevelValue::MaxLevel,   LevelValue::Level,     LevelValue::Peak,
    LevelValue::PeriodLeq, LevelValue::SessionLeq, LevelValue::RollingLeq};

}  // namespace

LevelRange ScanLevelRange(const LevelColumn& column, std::size_t first, std::size_t last)
{
    RangeAccumulator range;
    for (std::size_t i = first; i <= last; ++i) {
        range.Add(column.At(i));
    }
    return range.Result();
}

// --- LevelPyramid ------------------------------------------------------------------------------

namespace {

// Resizes a level to `blocks`, its storage growing by at least half so that a log growing a
// record at a time does not move it at every new block.
void ReserveLevel(RecordList<LevelPyramid::Extremes>& level, std::size_t blocks)
{
    if (blocks > level.capacity()) {
        level.reserve(std::max(blocks, level.capacity() + level.capacity() / 2));
    }
}

void GrowLevel(RecordList<LevelPyramid::Extremes>& level, std::size_t blocks)
{
    ReserveLevel(level, blocks);
    level.resize(blocks);
}

}  // namespace

void LevelPyramid::Clear()
{
    m_levels.clear();
    m_covered = 0;
}

void LevelPyramid::ExtendBase(const LevelColumn& column, std::size_t upTo)
{
    const std::size_t from = BaseBlocks();
    const std::size_t blocks = std::max(from, std::min(upTo, column.Count()) / kBaseBlock);
    Extremes* base = GrowBase(blocks);
    if (column.Stride() == sizeof(float)) {
        // A series: its entries lie side by side and are taken four at a time.
        for (std::size_t b = from; b < blocks; ++b) {
            LaneRanges lanes;
            for (std::size_t i = b * kBaseBlock; i < (b + 1) * kBaseBlock; i += 4) {
                lanes.Add(LoadLanes(column.Address(i)));
            }
            const RangeAccumulator range = lanes.Joined();
            base[b] = {range.lowest, range.Highest()};
        }
        return;
    }
    for (std::size_t b = from; b < blocks; ++b) {
        RangeAccumulator range;
        for (std::size_t i = b * kBaseBlock; i < (b + 1) * kBaseBlock; ++i) {
            range.Add(column.At(i));
        }
        base[b] = {range.lowest, range.Highest()};
    }
}

void LevelPyramid::ReserveBase(std::size_t blocks)
{
    if (m_levels.empty()) {
        m_levels.emplace_back();
    }
    ReserveLevel(m_levels.front(), blocks);
}

LevelPyramid::Extremes* LevelPyramid::GrowBase(std::size_t blocks)
{
    if (m_levels.empty()) {
        m_levels.emplace_back();
    }
    GrowLevel(m_levels.front(), blocks);
    return m_levels.front().data();
}

void LevelPyramid::Finish(const LevelColumn& column)
{
    ExtendBase(column, column.Count());
    for (std::size_t k = 0; m_levels[k].size() >= 2; ++k) {
        if (k + 1 == m_levels.size()) {
            m_levels.emplace_back();
        }
        const RecordList<Extremes>& fine = m_levels[k];
        RecordList<Extremes>& coarse = m_levels[k + 1];
        const std::size_t from = coarse.size();
        GrowLevel(coarse, std::max(from, fine.size() / 2));
        for (std::size_t b = from; b < coarse.size(); ++b) {
            const Extremes& a = fine[2 * b];
            const Extremes& c = fine[2 * b + 1];
            coarse[b] = {std::min(a.lowest, c.lowest), std::max(a.highest, c.highest)};
        }
    }
    m_covered = column.Count();
}

std::size_t LevelPyramid::CoarsestFor(std::size_t length) const
{
    // Blocks of a level come in column order, so drawing reads each level front to back; using
    // only levels whose blocks a run holds at least kBlocksPerRun of keeps those streams few
    // (each one a prefetchable run of memory) at the cost of a few more blocks per run.
    constexpr std::size_t kBlocksPerRun = 8;
    std::size_t coarsest = 0;
    while (coarsest + 1 < m_levels.size() &&
           (kBaseBlock << (coarsest + 1)) * kBlocksPerRun <= length) {
        ++coarsest;
    }
    return coarsest;
}

LevelRange LevelPyramid::Range(const LevelColumn& column, std::size_t first, std::size_t last) const
{
    RangeAccumulator range;
    const std::size_t end = last + 1;
    const std::size_t coarsest = CoarsestFor(end - first);
    std::size_t i = first;
    while (i < end) {
        if ((i & (kBaseBlock - 1)) != 0 || i + kBaseBlock > end) {
            range.Add(column.At(i++));
            continue;
        }
        // The coarsest block that starts here and ends inside the run.
        std::size_t level = 0;
        while (level < coarsest) {
            const std::size_t size = kBaseBlock << (level + 1);
            if ((i & (size - 1)) != 0 || i + size > end) {
                break;
            }
            ++level;
        }
        const Extremes& block = m_levels[level][i >> (kBaseShift + level)];
        range.AddRange(block.lowest, block.highest);
        i += kBaseBlock << level;
    }
    return range.Result();
}

void LevelPyramid::Prefetch(const LevelColumn& column, std::size_t first, std::size_t last) const
{
    // A short run starts where the previous one ended, and the processor streams that by itself.
    constexpr std::size_t kShortRun = 4 * kBaseBlock;
    if (m_levels.empty() || last < first + kShortRun) {
        return;
    }
    // Every memory line of the bytes [from, to).
    const auto fetch = [](const void* from, const void* to) {
        constexpr std::uintptr_t kLine = 64;
        const auto end = reinterpret_cast<std::uintptr_t>(to);
        for (auto a = reinterpret_cast<std::uintptr_t>(from) & ~(kLine - 1); a < end; a += kLine) {
            __builtin_prefetch(reinterpret_cast<const void*>(a));
        }
    };
    // The single entries at both ends, where the run is not aligned to base blocks.
    fetch(column.Address(first), column.Address(first | (kBaseBlock - 1)) + sizeof(float));
    fetch(column.Address(last & ~(kBaseBlock - 1)), column.Address(last) + sizeof(float));
    // The blocks of every level the run may use.
    const std::size_t coarsest = CoarsestFor(last + 1 - first);
    for (std::size_t level = 0; level <= coarsest; ++level) {
        const RecordList<Extremes>& blocks = m_levels[level];
        const std::size_t from = first >> (kBaseShift + level);
        const std::size_t to = std::min(last >> (kBaseShift + level), blocks.size());
        if (from < to) {
            fetch(&blocks[from], &blocks[to - 1] + 1);
        }
    }
}

// --- CLevelSummary -----------------------------------------------------------------------------

int CLevelSummary::SourceIndex(LevelValue value, int band)
{
    const auto field = std::find(kFieldValues.begin(), kFieldValues.end(), value);
    if (field != kFieldValues.end()) {
        return static_cast<int>(field - kFieldValues.begin());
    }
    if (band < 1 || band >= kBandCount) {
        return -1;
    }
    if (value == LevelValue::BandPeriodLeq) {
        return static_cast<int>(kFieldCount) + band - 1;
    }
    if (value == LevelValue::BandSessionLeq) {
        return static_cast<int>(kFieldCount) + kBandCount - 1 + band - 1;
    }
    return -1;  // the zoomed span series is rewritten by every zoomed draw
}

LevelColumn CLevelSummary::ColumnOfSource(const CLeqData& log, std::size_t source)
{
    if (source < kFieldCount) {
        return LevelColumnOf(log, kFieldValues[source]);
    }
    const std::size_t bandSource = source - kFieldCount;
    const int band = static_cast<int>(bandSource % (kBandCount - 1)) + 1;
    return LevelColumnOf(
        log, bandSource < kBandCount - 1 ? LevelValue::BandPeriodLeq : LevelValue::BandSessionLeq,
        band);
}

bool CLevelSummary::ExtendRecordFieldBases(const std::array<LevelColumn, kSourceCount>& columns,
                                           std::size_t upTo)
{
    // Sources 0..5 are minLevel, maxLevel, level, peak, periodLeq and sessionLeq of the records,
    // which lie at these offsets in both record forms; three loads of four floats take them all:
    // minLevel to sessionLeq, periodLeq (first lane) and peak (first lane).
    constexpr std::array<std::size_t, 6> kOffsets = {
        offsetof(LogRecord, minLevel),  offsetof(LogRecord, maxLevel),
        offsetof(LogRecord, level),     offsetof(LogRecord, peak),
        offsetof(LogRecord, periodLeq), offsetof(LogRecord, sessionLeq)};
    static_assert(offsetof(OctaveLogRecord, peak) == offsetof(LogRecord, peak));
    static_assert(offsetof(OctaveLogRecord, periodLeq) == offsetof(LogRecord, periodLeq));
    static_assert(offsetof(LogRecord, peak) + sizeof(Lanes) <= sizeof(LogRecord));
    const LevelColumn& first = columns[0];
    const std::size_t count = std::min(upTo, first.Count());
    const std::size_t blocks = count / kBaseBlock;
    const std::size_t from = m_pyramids[0].BaseBlocks();
    if (first.Count() == 0) {
        return false;
    }
    const char* records = first.Address(0) - kOffsets[0];
    for (std::size_t s = 0; s < kOffsets.size(); ++s) {
        if (columns[s].Count() != first.Count() || columns[s].Stride() != first.Stride() ||
            columns[s].Address(0) != records + kOffsets[s] || m_pyramids[s].BaseBlocks() != from) {
            return false;
        }
    }
    const std::size_t stride = first.Stride();
    std::array<LevelPyramid::Extremes*, kOffsets.size()> bases{};
    for (std::size_t s = 0; s < kOffsets.size(); ++s) {
        bases[s] = m_pyramids[s].GrowBase(std::max(from, blocks));
    }
    for (std::size_t b = from; b < blocks; ++b) {
        LaneRanges fields;  // minLevel, maxLevel, level, sessionLeq
        LaneRanges period;
        LaneRanges peak;
        const char* record = records + b * kBaseBlock * stride;
        for (std::size_t i = 0; i < kBaseBlock; ++i, record += stride) {
            fields.Add(LoadLanes(record + offsetof(LogRecord, minLevel)));
            period.Add(LoadLanes(record + offsetof(LogRecord, periodLeq)));
            peak.Add(LoadLanes(record + offsetof(LogRecord, peak)));
        }
        bases[0][b] = {fields.Lowest(0), fields.Highest(0)};
        bases[1][b] = {fields.Lowest(1), fields.Highest(1)};
        bases[2][b] = {fields.Lowest(2), fields.Highest(2)};
        bases[3][b] = {peak.Lowest(0), peak.Highest(0)};
        bases[4][b] = {period.Lowest(0), period.Highest(0)};
        bases[5][b] = {fields.Lowest(3), fields.Highest(3)};
    }
    return true;
}

void CLevelSummary::Update(const CLeqData& log)
{
    if (!m_built || log.RewriteCount() != m_rewrites || log.IsOctave() != m_octave) {
        for (LevelPyramid& pyramid : m_pyramids) {
            pyramid.Clear();
        }
        m_rewrites = log.RewriteCount();
        m_octave = log.IsOctave();
        m_built = true;
    }
    std::array<LevelColumn, kSourceCount> columns;
    std::size_t longest = 0;
    std::size_t firstNew = std::numeric_limits<std::size_t>::max();
    for (std::size_t s = 0; s < kSourceCount; ++s) {
        columns[s] = ColumnOfSource(log, s);
        if (columns[s].Count() < m_pyramids[s].Covered()) {
            m_pyramids[s].Clear();  // a series cut back: nothing of it can be trusted
        }
        if (columns[s].Count() > m_pyramids[s].Covered()) {
            firstNew = std::min(firstNew, m_pyramids[s].Covered());
            longest = std::max(longest, columns[s].Count());
            m_pyramids[s].ReserveBase(columns[s].Count() / kBaseBlock);
        }
    }
    for (std::size_t start = firstNew / kChunkRecords * kChunkRecords; start < longest;
         start += kChunkRecords) {
        const std::size_t upTo = start + kChunkRecords;
        const std::size_t separate = ExtendRecordFieldBases(columns, upTo) ? kRecordFields : 0;
        for (std::size_t s = separate; s < kSourceCount; ++s) {
            if (columns[s].Count() > start) {
                m_pyramids[s].ExtendBase(columns[s], upTo);
            }
        }
    }
    for (std::size_t s = 0; s < kSourceCount; ++s) {
        m_pyramids[s].Finish(columns[s]);
    }
}

const LevelPyramid* CLevelSummary::PyramidFor(const CLeqData& log, LevelValue value, int band) const
{
    const int source = SourceIndex(value, band);
    if (source < 0 || !m_built || log.RewriteCount() != m_rewrites || log.IsOctave() != m_octave) {
        return nullptr;
    }
    const LevelPyramid& pyramid = m_pyramids[static_cast<std::size_t>(source)];
    return pyramid.Covered() == LevelColumnOf(log, value, band).Count() ? &pyramid : nullptr;
}

}  // namespace quorvant
