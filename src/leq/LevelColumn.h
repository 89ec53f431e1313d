#pragma once

#include <cstddef>
#include <cstring>

namespace quorvant {

class CLeqData;

// The levels a graph curve can plot, one per record: a field of the records or an entry of one
// of the log's series.
enum class LevelValue {
    MinLevel,
    MaxLevel,
    Level,
    Peak,
    RollingLeq,
    PeriodLeq,
    BandPeriodLeq,   // of one octave band
    BandSessionLeq,  // of one octave band
    SessionLeq,
    ZoomedLeq,  // the span series the last zoomed Leq computation wrote
};

// One such level for every record, read in place with a stride: records are packed, so a field
// need not be aligned and is copied out.
class LevelColumn {
public:
    LevelColumn() = default;
    LevelColumn(const void* first, std::size_t stride, std::size_t count)
        : m_base(static_cast<const char*>(first)), m_stride(stride), m_count(count)
    {
    }

    std::size_t Count() const { return m_count; }
    float At(std::size_t i) const
    {
        float value;
        std::memcpy(&value, m_base + i * m_stride, sizeof value);
        return value;
    }
    double operator()(std::size_t i) const { return At(i); }
    const char* Address(std::size_t i) const { return m_base + i * m_stride; }
    std::size_t Stride() const { return m_stride; }

private:
    const char* m_base = nullptr;
    std::size_t m_stride = 0;
    std::size_t m_count = 0;
};

// The column of `value` (of octave band `band`, 1..10, for the band values) in the log's record
// form. A series shorter than the record list is cut to what it holds; a band value of a log
// without octave records is empty.
LevelColumn LevelColumnOf(const CLeqData& log, LevelValue value, int band = 0);

}  // namespace quorvant
