#include "leq/CLevelSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "leq/CLeqData.h"

namespace quorvant {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr std::size_t kBaseBlock = std::size_t{1} << LevelPyramid::kBaseShift;
// Base blocks are built this many records at a time for every column, so the records read for
// one column are still in cache for the next.
constexpr std::size_t kChunkRecords = 16384;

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

void LevelPyramid::Clear()
{
    m_levels.clear();
    m_covered = 0;
}

void LevelPyramid::ExtendBase(const LevelColumn& column, std::size_t upTo)
{
    if (m_levels.empty()) {
        m_levels.emplace_back();
    }
    std::vector<Extremes>& base = m_levels.front();
    const std::size_t blocks = std::min(upTo, column.Count()) / kBaseBlock;
    for (std::size_t b = base.size(); b < blocks; ++b) {
        RangeAccumulator range;
        for (std::size_t i = b * kBaseBlock; i < (b + 1) * kBaseBlock; ++i) {
            range.Add(column.At(i));
        }
        base.push_back({range.lowest, range.Highest()});
    }
}

void LevelPyramid::Finish(const LevelColumn& column)
{
    ExtendBase(column, column.Count());
    for (std::size_t k = 0; m_levels[k].size() >= 2; ++k) {
        if (k + 1 == m_levels.size()) {
            m_levels.emplace_back();
        }
        const std::vector<Extremes>& fine = m_levels[k];
        std::vector<Extremes>& coarse = m_levels[k + 1];
        for (std::size_t b = coarse.size(); 2 * b + 1 < fine.size(); ++b) {
            const Extremes& a = fine[2 * b];
            const Extremes& c = fine[2 * b + 1];
            coarse.push_back({std::min(a.lowest, c.lowest), std::max(a.highest, c.highest)});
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
        const std::vector<Extremes>& blocks = m_levels[level];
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
        }
    }
    for (std::size_t start = firstNew / kChunkRecords * kChunkRecords; start < longest;
         start += kChunkRecords) {
        for (std::size_t s = 0; s < kSourceCount; ++s) {
            if (columns[s].Count() > start) {
                m_pyramids[s].ExtendBase(columns[s], start + kChunkRecords);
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
