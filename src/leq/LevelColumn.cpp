/*
 * Turns a request for one kind of level into a pointer, stride and count over the log's own
 * storage, without copying a value. LevelColumnOf picks the record form, ColumnOf the field or
 * series, and two helpers build the view. A column therefore stays valid only while the list or
 * vector it points into is neither reallocated nor destroyed.
 */
#include "leq/LevelColumn.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "leq/CLeqData.h"

namespace quorvant {

namespace {

template <class Record>
LevelColumn FieldColumn(const RecordList<Record>& records, std::size_t offset)
{
    // An empty list may have a null data(), to which no offset may be added; the default column
    // with count 0 stands in.
    if (records.empty()) {
        return {};
    }
    return {reinterpret_cast<const char*>(records.data()) + offset, sizeof(Record), records.size()};
}

LevelColumn SeriesColumn(const std::vector<float>& values, std::size_t records)
{
    // The smaller size keeps readers inside the vector: 90 values for 100 records give a column of
    // 90.
    return {values.data(), sizeof(float), std::min(values.size(), records)};
}

template <class Record>
LevelColumn ColumnOf(const CLeqData& log, const RecordList<Record>& records, LevelValue value,
                     int band)
{
    const std::size_t n = records.size();
    switch (value) {
        case LevelValue::MinLevel:
            return FieldColumn(records, offsetof(Record, minLevel));
        case LevelValue::MaxLevel:
            return FieldColumn(records, offsetof(Record, maxLevel));
        case LevelValue::Level:
            return FieldColumn(records, offsetof(Record, level));
        case LevelValue::Peak:
            return FieldColumn(records, offsetof(Record, peak));
        case LevelValue::PeriodLeq:
            return FieldColumn(records, offsetof(Record, periodLeq));
        case LevelValue::SessionLeq:
            return FieldColumn(records, offsetof(Record, sessionLeq));
        case LevelValue::RollingLeq:
            return SeriesColumn(log.RollingSeries(), n);
        case LevelValue::ZoomedLeq:
            return SeriesColumn(log.SpanSeries(), n);
        case LevelValue::BandPeriodLeq:
            return band >= 1 && band < kBandCount ? SeriesColumn(log.BandPeriodSeries(band), n)
                                                  : LevelColumn{};
        case LevelValue::BandSessionLeq:
            // The offsetof is compiled for octave records only; with another record type the
            // branch is dropped and the column is empty.
            if constexpr (std::is_same_v<Record, OctaveLogRecord>) {
                if (band >= 1 && band < kBandCount) {
                    // Band b lies b floats into the array: band 3 starts 12 bytes after
                    // bandSessionLeq.
                    return FieldColumn(records, offsetof(Record, bandSessionLeq) +
                                                    sizeof(float) * static_cast<std::size_t>(band));
                }
            }
            return {};
    }
    return {};
}

}  // namespace

LevelColumn LevelColumnOf(const CLeqData& log, LevelValue value, int band)
{
    return log.IsOctave() ? ColumnOf(log, log.OctaveRecords(), value, band)
                          : ColumnOf(log, log.Records(), value, band);
}

}  // namespace quorvant
